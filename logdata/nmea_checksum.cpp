#include "logdata/nmea_checksum.h"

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
  return {out, lineEnd == NmeaLineEnd::kCrLf ? 5u : 3u};
}

}  // namespace

uint8_t NmeaChecksum(std::string_view sentence) {
  if (!sentence.empty() && sentence.front() == '$') sentence.remove_prefix(1);
  uint8_t checksum = 0;
  for (const char c : sentence) checksum ^= static_cast<uint8_t>(c);
  return checksum;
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
