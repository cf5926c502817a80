#include "logdata/sbp_sessions.h"

#include <optional>

#include "logdata/calendar.h"
#include "logdata/sbp_record.h"

namespace zq37 {

bool SessionCut::StartsSession(PackedUtc utc) {
  UtcFields current;
  const bool valid = DecodePackedUtc(utc, current) == kUtcValid;
  bool starts = false;
  if (valid && previous_.yearSince2000 != 0) {
    const std::optional<int64_t> gap = SecondsBetween(previous_, current);
    starts = gap && *gap > int64_t{maxGap_};
  }
  // The next record is measured from this one, valid or not.
  previous_ = current;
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
