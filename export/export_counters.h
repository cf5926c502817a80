// The counts that "Log Convert" shows in its statistic label after a run:
// the records of the last conversion and, of those, the ones with a time
// that is not valid or names no calendar day ("Bad": left out of the PLT
// track; their NMEA sentences are written as they stand). The watch logs
// fixes only, so "No Fix" stays 0. Splitting a log changes none of them.
#pragma once

#include <cstdint>
#include <string>

namespace zq37 {

struct ExportCounters {
  uint32_t total = 0;
  uint32_t noFix = 0;
  uint32_t bad = 0;
};

// The program's counters; all 0 at start.
extern ExportCounters exportCounters;

// "[Total:5000,No Fix:0,Bad:0]"
std::string ConvertStatisticText(const ExportCounters& counters);

}  // namespace zq37
