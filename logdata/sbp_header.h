// The 64-byte header that a download may put in front of an SBP file's
// records. It names the watch the log came from:
//
//   0       u16 little-endian N, the length of the identity frame
//   2       the identity frame, N bytes
//   2 + N   FFh up to byte 63
//
// The identity frame has the outline of a link frame with id FDh, but its
// length and checksum are written high byte first. Its payload is the
// identity text "user,serial,logging mode,firmware", e.g.
// "RIDER,012345678,1,V1.4Z0104O".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "link/frame.h"

namespace zq37 {

inline constexpr uint32_t kSbpHeaderSize = 64;
// The id of the identity frame; no message of the watch uses it.
inline constexpr uint8_t kSbpHeaderMarker = 0xFD;
// Room for the identity text in the header.
inline constexpr size_t kMaxIdentityTextChars = 51;
inline constexpr size_t kMaxIdentityFrameSize = kMaxIdentityTextChars + kFrameOverhead;

// The watch's identity as the connection read it; the header is built from
// the values current when it is written.
struct SbpIdentity {
  std::string userName;
  int32_t serialNumber = 0;
  int logMode = 0;  // 0 OFF, 1 1HZ, 2 5HZ, 3 SMART
  std::string firmwareVersion;
};

// "%s,%09d,%d,%s" of the user name, serial number, logging mode and firmware
// text, cut to kMaxIdentityTextChars. Real identities are far shorter (user
// names of up to 15 characters, firmware texts of about 10); the cut only
// guards the header's fixed 64 bytes, so that a longer text can never push
// the frame past them or leave a frame without its checksum and end bytes.
std::string FormatIdentityText(const SbpIdentity& identity);

// Writes the identity frame (text length + 9 bytes) and returns its length.
uint16_t BuildIdentityFrame(const SbpIdentity& identity,
                            std::span<uint8_t, kMaxIdentityFrameSize> out);

// Fills all 64 bytes: FFh, then N and the identity frame. Returns N + 2, the
// bytes used.
uint16_t BuildSbpHeader(const SbpIdentity& identity, std::span<uint8_t, kSbpHeaderSize> out);

// True when the bytes begin with a header: at least 7 bytes, the frame start
// A0h A2h at offset 2 and the marker FDh at offset 6. A reader that finds one
// skips exactly kSbpHeaderSize bytes.
bool HasSbpHeader(const uint8_t* bytes, size_t byteCount);

}  // namespace zq37
