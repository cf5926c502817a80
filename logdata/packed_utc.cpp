/*
 * Unpacks the watch's UTC word into six byte fields and grades them, with the date checked first.
 */
#include "logdata/packed_utc.h"

namespace zq37 {

uint8_t DecodePackedUtc(PackedUtc packed, UtcFields& fields) {
  const uint32_t monthCount = packed >> 22;
  fields.second = packed & 0x3F;
  fields.minute = (packed >> 6) & 0x3F;
  fields.hour = (packed >> 12) & 0x1F;
  fields.day = (packed >> 17) & 0x1F;
  fields.yearSince2000 = static_cast<uint8_t>(monthCount / 12);
  fields.month = static_cast<uint8_t>(monthCount % 12);
  // Example: December 2001 is stored as month count 24, which divides to year 2 and month 0. The
  // code turns that into month 12 of year 1.
  if (fields.month == 0) {
    // December; for the month count 0 the year byte wraps to 255.
    fields.month = 12;
    fields.yearSince2000 = static_cast<uint8_t>(fields.yearSince2000 - 1);
  }

  if (fields.day == 0 || fields.day > 31 || fields.month == 0 || fields.month > 12) {
    return kUtcDateOutOfRange;
  }
  if (fields.second > 59 || fields.minute > 59 || fields.hour > 23) return kUtcTimeOutOfRange;
  return kUtcValid;
}

}  // namespace zq37
