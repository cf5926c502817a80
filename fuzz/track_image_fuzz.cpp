// A track area from anywhere: the first byte sets the most points the caller
// takes, the rest is the area. Every point up to the end marker becomes a
// GGA and an RMC sentence; nothing is read past the area or past the limit,
// and every sentence is whole with its checksum right.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/track_memory.h"
#include "export/track_nmea.h"
#include "fuzz/fuzz_input.h"

namespace zq37::fuzz {
namespace {

// "$...*hh" and CR LF: the two hex digits are the XOR of everything between.
bool SentenceWhole(std::string_view line) {
  if (line.size() < 6 || line[0] != '$' || line.substr(line.size() - 2) != "\r\n") return false;
  line.remove_suffix(2);
  const size_t star = line.rfind('*');
  if (star == std::string_view::npos || star + 3 != line.size()) return false;
  uint8_t x = 0;
  for (size_t i = 1; i < star; ++i) x ^= static_cast<uint8_t>(line[i]);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", x);
  return line.substr(star + 1) == hex;
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  fuzz::FuzzInput input(data, size);
  const uint32_t maxPoints = input.Byte() * 8u;  // 0 to 2040, past the area's 1000
  // The area in a buffer of exactly its size, so a read past it is caught.
  const std::vector<uint8_t> area = input.Bytes(kTrkAreaSize);
  const auto text = std::make_unique<char[]>(kTrkNmeaBufferBytes);
  uint32_t points = 0xFFFFFFFFu;
  const size_t length = WriteTrkNmea(area.data(), static_cast<uint32_t>(area.size()), maxPoints,
                                     text.get(), points);
  if (length > kTrkNmeaBufferBytes) fuzz::Fail("the text ran past its buffer");
  if (points > maxPoints || points > kTrkMaxPoints || points > area.size() / kTrkPointSize) {
    fuzz::Fail("more points than the area, the limit or the caller allow");
  }
  std::string_view rest(text.get(), length);
  uint32_t lines = 0;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) fuzz::Fail("the text ends inside a sentence");
    if (!fuzz::SentenceWhole(rest.substr(0, end + 1))) fuzz::Fail("a sentence is not whole");
    rest.remove_prefix(end + 1);
    ++lines;
  }
  if (lines != 2 * points) fuzz::Fail("not one GGA and one RMC sentence per point");
  return 0;
}
