// What the cleaning made of a log, in words: how many records were used,
// what was left out and why, the gaps and the cuts. One text for
// `zq37 speeds` and both Speeds windows.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/clean_samples.h"

namespace zq37::analysis {

// Two lines: the records and what was left out, then the gaps and cuts.
// leftOutByYou: the records the rider's own stretches took out first.
std::string LogSummary(const CleanLog& log, uint32_t leftOutByYou = 0);

}  // namespace zq37::analysis
