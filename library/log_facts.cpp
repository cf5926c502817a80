/*
 * Derives a log file's identity from its bytes: the record count, a hash of the records, the user
 * name and serial number from the header text, and copies of the first and last records. The hash
 * xors and multiplies each 64-bit little-endian word into a running value, finishes with a
 * bit-mixing step, and is written as 16 hex digits. Together with the count it names the records
 * whatever the file is called.
 */
#include "library/log_facts.h"

#include <cstdio>
#include <cstring>

#include "logdata/sbp_header.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_record.h"

namespace zq37::library {

namespace {

// Each shift-xor and multiply spreads bits across the word, so inputs that differ in a few bits
// end far apart.
uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

std::string HashRecords(const uint8_t* records, uint32_t count) {
  constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
  constexpr uint64_t kFnvPrime = 0x100000001b3ULL;
  uint64_t h = kFnvOffset;
  // Bytes past the last whole 8-byte word are not hashed. A count of 0 hashes nothing and gives
  // the mixed start value.
  const size_t words = size_t{count} * kSbpRecordSize / 8;
  for (size_t i = 0; i < words; ++i) {
    uint64_t word = 0;
    // The byte at i*8 becomes the lowest byte, so the hash is the same on any host byte order.
    for (int b = 7; b >= 0; --b) word = (word << 8) | records[i * 8 + static_cast<size_t>(b)];
    h = (h ^ word) * kFnvPrime;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Mix(h)));
  return text;
}

bool ParseIdentityText(const uint8_t* header, size_t headerBytes, std::string& userName,
                       int64_t& serialNumber) {
  // N at 0, then A0h A2h, the length (text + 1) high byte first, FDh, text.
  if (!HasSbpHeader(header, headerBytes) || headerBytes < kSbpHeaderSize) return false;
  // For example, length bytes 00 0A give 9. A length of 0 wraps to size_t(-1), which the next line
  // rejects.
  const size_t textLength = ((size_t{header[4]} << 8) | header[5]) - 1;
  if (textLength == static_cast<size_t>(-1) || 7 + textLength > kSbpHeaderSize) return false;
  const std::string text(reinterpret_cast<const char*>(header + 7), textLength);
  // The text is cut from the right, so commas inside the user name are kept. For example,
  // "Ann,123,2,1.0" gives serial 123 and user "Ann".
  const size_t firmwareComma = text.rfind(',');
  if (firmwareComma == std::string::npos || firmwareComma == 0) return false;
  const size_t modeComma = text.rfind(',', firmwareComma - 1);
  if (modeComma == std::string::npos || modeComma == 0) return false;
  const size_t serialComma = text.rfind(',', modeComma - 1);
  if (serialComma == std::string::npos) return false;
  const std::string serial = text.substr(serialComma + 1, modeComma - serialComma - 1);
  // At most 11 characters, so the value cannot overflow int64_t. A lone "-" is rejected.
  if (serial.empty() || serial.size() > 11) return false;
  int64_t value = 0;
  size_t i = serial[0] == '-' ? 1 : 0;
  if (i == serial.size()) return false;
  for (; i < serial.size(); ++i) {
    if (serial[i] < '0' || serial[i] > '9') return false;
    value = value * 10 + (serial[i] - '0');
  }
  serialNumber = serial[0] == '-' ? -value : value;
  userName = text.substr(0, serialComma);
  return true;
}

LogFacts ReadLogFacts(const uint8_t* fileBytes, uint32_t fileByteCount) {
  LogFacts facts;
  const SbpRecords records = FindSbpRecords(fileBytes, fileByteCount);
  facts.recordCount = records.count;
  facts.recordHash = HashRecords(records.first, records.count);
  std::string userName;
  int64_t serial = 0;
  if (ParseIdentityText(fileBytes, fileByteCount, userName, serial)) {
    facts.userName = userName;
    facts.serialNumber = serial;
  }
  // With no records, firstRecord and lastRecord stay empty and are stored as NULL. With one
  // record, both hold the same bytes.
  if (records.count > 0) {
    facts.firstRecord.assign(records.first, records.first + kSbpRecordSize);
    const uint8_t* last = records.first + size_t{records.count - 1} * kSbpRecordSize;
    facts.lastRecord.assign(last, last + kSbpRecordSize);
  }
  return facts;
}

}  // namespace zq37::library
