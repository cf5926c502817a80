// The frame on the wire:
//
//   A0 A2 | len lo, len hi | id | payload (len - 1 bytes) | cks lo, cks hi | B0 B3
//
// The body is the id followed by the payload; len counts the body and is never
// 0. The checksum is (id + sum of the payload bytes) modulo 32768, so its high
// byte never exceeds 7Fh. Length and checksum travel low byte first; only the
// identity frame inside an SBP file header is written high byte first.
#pragma once

#include <cstdint>

namespace zq37 {

inline constexpr uint8_t kFrameStart1 = 0xA0;
inline constexpr uint8_t kFrameStart2 = 0xA2;
inline constexpr uint8_t kFrameEnd1 = 0xB0;
inline constexpr uint8_t kFrameEnd2 = 0xB3;
// Start, length, checksum and end: a frame is its payload plus this.
inline constexpr uint16_t kFrameOverhead = 9;
// Largest body (id + payload) a receiver stores.
inline constexpr uint16_t kMaxFrameBody = 32764;
inline constexpr uint16_t kChecksumMask = 0x7FFF;

// (sum of the n bytes, accumulated in 16 bits) AND 7FFFh.
uint16_t FrameChecksum(const uint8_t* bytes, uint16_t n);

// Writes a complete frame into out (n + 9 bytes) and returns n + 9.
uint16_t BuildFrame(uint8_t id, const uint8_t* payload, uint16_t n, uint8_t* out,
                    bool bigEndian);

}  // namespace zq37
