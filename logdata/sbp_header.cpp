/*
 * Builds the 64-byte header: the identity text is formatted and cut to fit, wrapped in a
 * big-endian identity frame, and placed after a two-byte length in a buffer prefilled with FFh.
 * HasSbpHeader recognises a header by its frame start and marker.
 */
#include "logdata/sbp_header.h"

#include <algorithm>
#include <cstdio>

namespace zq37 {

std::string FormatIdentityText(const SbpIdentity& identity) {
  // Integers only: printf's %d does not depend on the locale.
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, ",%09d,%d,", static_cast<int>(identity.serialNumber),
                identity.logMode);
  std::string text = identity.userName + numbers + identity.firmwareVersion;
  // At the 51-character limit the frame is 60 bytes, so with the length it fills 62 of the
  // header's 64 bytes.
  if (text.size() > kMaxIdentityTextChars) text.resize(kMaxIdentityTextChars);
  return text;
}

uint16_t BuildIdentityFrame(const SbpIdentity& identity,
                            std::span<uint8_t, kMaxIdentityFrameSize> out) {
  const std::string text = FormatIdentityText(identity);
  return BuildFrame(kSbpHeaderMarker, reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<uint16_t>(text.size()), out.data(), /*bigEndian=*/true);
}

uint16_t BuildSbpHeader(const SbpIdentity& identity, std::span<uint8_t, kSbpHeaderSize> out) {
  std::fill(out.begin(), out.end(), 0xFF);
  const uint16_t frameLength =
      BuildIdentityFrame(identity, out.subspan<2, kMaxIdentityFrameSize>());
  // The length is stored low byte first, unlike the frame's own length and checksum.
  out[0] = static_cast<uint8_t>(frameLength & 0xFF);
  out[1] = static_cast<uint8_t>(frameLength >> 8);
  return static_cast<uint16_t>(frameLength + 2);
}

bool HasSbpHeader(const uint8_t* bytes, size_t byteCount) {
  return byteCount >= 7 && bytes[2] == kFrameStart1 && bytes[3] == kFrameStart2 &&
         bytes[6] == kSbpHeaderMarker;
}

}  // namespace zq37
