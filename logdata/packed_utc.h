// The watch's packed UTC word, as it stands in every log record:
//
//   bits  0- 5  second           bits 17-21  day of month
//   bits  6-11  minute           bits 22-31  M = (year - 2000) * 12 + month
//   bits 12-16  hour
//
// December of year Y is stored as (Y - 2000) * 12 + 12, which plain division
// reads as month 0 of year Y + 1; the decoder turns it back into December.
#pragma once

#include <cstdint>

namespace zq37 {

using PackedUtc = uint32_t;

// The decoded time, six unsigned bytes in this order.
struct UtcFields {
  uint8_t yearSince2000 = 0;  // year - 2000; 255 for the month count 0
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;

  bool operator==(const UtcFields&) const = default;
};

inline constexpr uint8_t kUtcValid = 0;
inline constexpr uint8_t kUtcTimeOutOfRange = 1;
inline constexpr uint8_t kUtcDateOutOfRange = 2;

// Decodes `packed` into `fields` (always written, whatever the result).
// Returns kUtcDateOutOfRange when the day or the month is out of range (this
// test wins), else kUtcTimeOutOfRange when the second, minute or hour is,
// else kUtcValid. The day is not checked against the month's length.
uint8_t DecodePackedUtc(PackedUtc packed, UtcFields& fields);

}  // namespace zq37
