// The speed results of a whole file, session by session, with the stretches
// the rider left out (a drive home with the watch still logging, a swim after
// a crash).
//
// The file is cut into sessions where the log stops for more than an hour
// (SessionCut, as the split export and the library cut it), so session n is
// the n-th piece of `zq37 convert --split` and its results are those of that
// piece analysed on its own. A stretch left out is a span of UTC time: every
// record whose fix time lies in it is taken out of its session before the
// analysis, exactly as if the log had never held it. The log itself is never
// changed; only the results follow what the rider left out.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/speed_results.h"
#include "logdata/sbp_record.h"

namespace zq37::analysis {

// Fixes timed fromMs <= t <= toMs (ms since 1970, UTC) are left out.
struct LeftOut {
  int64_t fromMs = 0;
  int64_t toMs = 0;
  bool operator==(const LeftOut&) const = default;
};

// A stretch as it touched the log: the records it took out and the distance
// the trusted samples among them had sailed (Doppler, as every result).
struct LeftOutStretch {
  LeftOut span;
  uint32_t records = 0;
  double distance = 0;  // metres
};

struct SessionSpeeds {
  uint32_t recordBegin = 0;  // the file's records [recordBegin, recordEnd)
  uint32_t recordEnd = 0;
  // The session's records without those left out. Sample::record counts the
  // file's records; results name this session.
  SpeedAnalysis analysis;
  std::vector<LeftOutStretch> leftOut;  // the stretches that took records of it
};

struct FileSpeeds {
  std::vector<SessionSpeeds> sessions;  // every piece of the log, in order
  SpeedResults best;                    // the best of each, naming its session
  // Every stretch given, over all sessions (records 0 where it took none).
  std::vector<LeftOutStretch> leftOut;
};

FileSpeeds AnalyseFileSpeeds(const SbpRecord* records, size_t count,
                             const std::vector<LeftOut>& leftOut = {});
// The records of an SBP file's image (the header, if any, skipped).
FileSpeeds AnalyseSbpFileSpeeds(const uint8_t* fileBytes, uint32_t fileByteCount,
                                const std::vector<LeftOut>& leftOut = {});

// All sessions as one analysis, for a view of the whole file: the samples,
// segments and sessions one after the other (distances running on), each
// session's results and the best of each pointing at the joined samples.
SpeedAnalysis JoinedAnalysis(const FileSpeeds& file);

}  // namespace zq37::analysis
