// Where one sailing session of a log ends and the next begins: the log stops
// for more than an hour. The split export writes one piece per session, the
// speed analysis computes no result across two, and the session library
// stores each on its own; all three cut with SessionCut, so they agree.
//
// A record starts a new session when its time is valid, the record before it
// had a time (its year byte is not 0), and more than `maxGapSeconds` lie
// between the two. A gap that cannot be measured because a date names no
// calendar day (31 April) counts as short. Whole seconds only: what the
// record's milliseconds say does not move a cut.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "logdata/packed_utc.h"

namespace zq37 {

// An hour: a longer stop ends the session.
inline constexpr uint32_t kSessionGapSeconds = 3600;

class SessionCut {
 public:
  explicit SessionCut(uint32_t maxGapSeconds = kSessionGapSeconds) : maxGap_(maxGapSeconds) {}
  // Takes the next record's packed time; true when that record starts a new
  // session. The first record never does.
  bool StartsSession(PackedUtc utc);

 private:
  uint32_t maxGap_;
  UtcFields previous_;  // year byte 0: no record before
  PackedUtc previousUtc_ = 0;
  std::optional<int32_t> previousDays_;  // its day count, when its date is a calendar day
  bool dateInRange_ = false;             // its day and month pass the decoder's test
  bool haveDays_ = false;
};

// The records (counted from 0) of an SBP log's record area at which a new
// piece starts; the first piece starts at 0 and is not listed.
std::vector<uint32_t> FindSplitPoints(const uint8_t* records, uint32_t count,
                                      uint32_t maxGapSeconds);

}  // namespace zq37
