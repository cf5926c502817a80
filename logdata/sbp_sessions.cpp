#include "logdata/sbp_sessions.h"

#include <optional>

#include "logdata/calendar.h"
#include "logdata/sbp_record.h"

namespace zq37 {

bool SessionCut::StartsSession(PackedUtc utc) {
  constexpr uint32_t kTimeOfDayBits = 0x1FFFF;  // second, minute, hour
  UtcFields current = previous_;
  bool valid = false;
  std::optional<int32_t> days;
  if (haveDays_ && ((utc ^ previousUtc_) & ~kTimeOfDayBits) == 0) {
    // The same date as the record before (most records): only the time of
    // day is new, and the calendar is not worked out again.
    current.second = static_cast<uint8_t>(utc & 0x3F);
    current.minute = static_cast<uint8_t>((utc >> 6) & 0x3F);
    current.hour = static_cast<uint8_t>((utc >> 12) & 0x1F);
    valid = dateInRange_ && current.second <= 59 && current.minute <= 59 && current.hour <= 23;
    days = previousDays_;
  } else {
    const uint8_t check = DecodePackedUtc(utc, current);
    valid = check == kUtcValid;
    dateInRange_ = check != kUtcDateOutOfRange;
    days = DaysSince1899(current);
  }
  bool starts = false;
  if (valid && previous_.yearSince2000 != 0 && days && previousDays_) {
    // later - earlier in whole seconds, as SecondsBetween reckons it.
    const auto secondsOfDay = [](const UtcFields& t) {
      return t.hour * 3600 + t.minute * 60 + t.second;
    };
    const int64_t gap = (int64_t{*days} - *previousDays_) * 86400 + secondsOfDay(current) -
                        secondsOfDay(previous_);
    starts = gap > int64_t{maxGap_};
  }
  // The next record is measured from this one, valid or not.
  previous_ = current;
  previousUtc_ = utc;
  previousDays_ = days;
  haveDays_ = true;
  return starts;
}

std::vector<uint32_t> FindSplitPoints(const uint8_t* records, uint32_t count,
                                      uint32_t maxGapSeconds) {
  std::vector<uint32_t> starts;
  SessionCut cut(maxGapSeconds);
  for (uint32_t i = 0; i < count; ++i) {
    if (cut.StartsSession(DecodeSbpRecord(records + size_t{i} * kSbpRecordSize).utc)) {
      starts.push_back(i);
    }
  }
  return starts;
}

}  // namespace zq37
