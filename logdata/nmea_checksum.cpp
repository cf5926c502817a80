/*
 * Computes the NMEA XOR checksum and appends it as "*XX", optionally with CR LF, to a std::string
 * or a FixedText. Both appenders checksum the text as it stands, so the sentence must be complete
 * first.
 */
#include "logdata/nmea_checksum.h"

#include <cstring>

namespace zq37 {

namespace {

// "*XX" or "*XX\r\n" for the sentence.
std::string_view ChecksumSuffix(std::string_view sentence, NmeaLineEnd lineEnd, char (&out)[5]) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const uint8_t checksum = NmeaChecksum(sentence);
  out[0] = '*';
  out[1] = kHexDigits[checksum >> 4];
  out[2] = kHexDigits[checksum & 0x0F];
  out[3] = '\r';
  out[4] = '\n';
  // The buffer always holds CR LF; the length alone keeps it (5) or cuts it (3).
  return {out, lineEnd == NmeaLineEnd::kCrLf ? 5u : 3u};
}

}  // namespace

uint8_t NmeaChecksum(std::string_view sentence) {
  // Example: "$AB" gives 0x41 ^ 0x42 = 0x03, written "*03".
  if (!sentence.empty() && sentence.front() == '$') sentence.remove_prefix(1);
  // Eight characters at a time, folded at the end: XOR does not care.
  uint64_t wide = 0;
  size_t i = 0;
  for (; i + 8 <= sentence.size(); i += 8) {
    uint64_t eight;
    std::memcpy(&eight, sentence.data() + i, 8);
    wide ^= eight;
  }
  for (; i < sentence.size(); ++i) wide ^= static_cast<uint8_t>(sentence[i]);
  // Each byte sat in one of eight lanes, and the folds XOR them all into the low byte.
  wide ^= wide >> 32;
  wide ^= wide >> 16;
  wide ^= wide >> 8;
  return static_cast<uint8_t>(wide);
}

void AppendNmeaChecksum(std::string& sentence, NmeaLineEnd lineEnd) {
  char suffix[5];
  sentence += ChecksumSuffix(sentence, lineEnd, suffix);
}

void AppendNmeaChecksum(FixedText& sentence, NmeaLineEnd lineEnd) {
  char suffix[5];
  sentence.Append(ChecksumSuffix(sentence, lineEnd, suffix));
}

}  // namespace zq37
