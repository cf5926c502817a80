/*
 * Computes the wire checksum and writes a complete frame byte by byte, placing length and checksum
 * in the requested byte order.
 */
#include "link/frame.h"

#include <cstring>

namespace zq37 {

uint16_t FrameChecksum(const uint8_t* bytes, uint16_t n) {
  uint16_t sum = 0;
  for (uint16_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + bytes[i]);
  return sum & kChecksumMask;
}

uint16_t BuildFrame(uint8_t id, const uint8_t* payload, uint16_t n, uint8_t* out,
                    bool bigEndian) {
  // The length counts the id plus the payload, so an empty payload gives 1.
  const uint16_t length = static_cast<uint16_t>(n + 1);
  // For example, id 0x10 with payload FF FF gives 0x10 + 0x1FE = 0x20E.
  const uint16_t checksum = (id + FrameChecksum(payload, n)) & kChecksumMask;
  auto put16 = [bigEndian](uint8_t* at, uint16_t value) {
    const uint8_t lo = value & 0xFF;
    const uint8_t hi = value >> 8;
    at[0] = bigEndian ? hi : lo;
    at[1] = bigEndian ? lo : hi;
  };
  out[0] = kFrameStart1;
  out[1] = kFrameStart2;
  put16(out + 2, length);
  out[4] = id;
  if (n > 0) std::memcpy(out + 5, payload, n);
  // The checksum follows the payload at offset 5 + n, and the two end bytes follow it, for n + 9
  // bytes in total.
  put16(out + 5 + n, checksum);
  out[7 + n] = kFrameEnd1;
  out[8 + n] = kFrameEnd2;
  return static_cast<uint16_t>(n + kFrameOverhead);
}

}  // namespace zq37
