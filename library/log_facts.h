// What the library keeps about one log file, read from its bytes: a hash of
// its records (its identity, whatever the file is called), the watch named
// by its header, and its first and last records (which the watch still holds
// until its log is cleared).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zq37::library {

struct LogFacts {
  std::string recordHash;  // 16 lower-case hexadecimal digits
  uint32_t recordCount = 0;
  // From the identity text of the SBP header; absent without a header. The
  // user name comes from the watch and is only ever stored through a bound
  // parameter and shown with its control characters replaced.
  std::optional<int64_t> serialNumber;
  std::optional<std::string> userName;
  std::vector<uint8_t> firstRecord;  // 32 bytes, or empty for no records
  std::vector<uint8_t> lastRecord;
};

// The 64-bit hash of the whole records (header and trailing bytes left out):
// FNV-1a over little-endian 64-bit words, finished with a strong mix. It only
// has to tell logs apart; the record count is kept beside it.
std::string HashRecords(const uint8_t* records, uint32_t count);

LogFacts ReadLogFacts(const uint8_t* fileBytes, uint32_t fileByteCount);

// The identity text "user,serial,mode,firmware" of an SBP header, split
// from the right, so that a comma in the user name cannot shift the serial
// number. False when the header holds no such text.
bool ParseIdentityText(const uint8_t* header, size_t headerBytes, std::string& userName,
                       int64_t& serialNumber);

}  // namespace zq37::library
