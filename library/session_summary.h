// The sessions of one log and their results. A log is cut where the export's
// split mode cuts it (a gap of over an hour between two records), so one
// session is what `zq37 convert --split` writes as one piece, and its results
// are those `zq37 speeds` gives for that piece. A piece without one usable
// fix is no session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/file_speeds.h"
#include "analysis/speed_results.h"
#include "analysis/window_result.h"

namespace zq37::library {

struct StoredResult {
  std::string kind;  // the key of `zq37 speeds --csv` ("2s", "500m", ...) or "max"
  analysis::WindowResult window;
};

struct SessionSummary {
  uint32_t piece = 0;  // the piece's number, as in FILE_X000.SBP
  uint32_t begin = 0, end = 0;  // the piece's records, [begin, end) of the log
  int64_t startMs = 0;  // first and last usable fix, milliseconds since 1970 UTC
  int64_t endMs = 0;
  uint32_t points = 0;  // the fixes the analysis used
  double distance = 0;  // metres sailed (Doppler), over the points used
  int32_t minLat = 0, maxLat = 0, minLon = 0, maxLon = 0;  // 1e-7 degree
  std::vector<StoredResult> results;  // only the results found
};

// The records of a log (header left out).
std::vector<SessionSummary> SummariseSessions(const uint8_t* records, uint32_t count);

// The analysis of one piece (SessionSummary::piece), as the Speeds window
// shows it; nothing when the log has no such piece.
std::optional<analysis::SpeedAnalysis> AnalyseSession(const uint8_t* records, uint32_t count,
                                                      uint32_t piece);

// A session's own records (a piece, as SessionSummary::begin and end name
// it) with the stretches the rider left out: its speeds, as the Speeds
// window shows them, and the results the library stores for it.
analysis::FileSpeeds SessionSpeedsLeftOut(const uint8_t* records, uint32_t count,
                                          const std::vector<analysis::LeftOut>& leftOut);
std::vector<StoredResult> SessionResults(const uint8_t* records, uint32_t count,
                                         const std::vector<analysis::LeftOut>& leftOut);

}  // namespace zq37::library
