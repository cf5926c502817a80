// Opening a log for the Speeds window, the same in every window: the file
// read whole, a line when it does not look like a log, the analysis, and a
// line when only its first 8 MiB were read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/speed_results.h"
#include "link/ui.h"

namespace zq37::analysis {

// Nothing when the file could not be read; ui has said why.
std::optional<SpeedAnalysis> AnalyseLogFile(Ui& ui, const std::string& path);
// The same lines, and the log's records for an analysis of the caller's.
std::optional<std::vector<SbpRecord>> ReadLogRecords(Ui& ui, const std::string& path);

}  // namespace zq37::analysis
