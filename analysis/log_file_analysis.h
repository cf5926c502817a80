// Opening a log for the Speeds window, the same in every window: the file
// read whole, a line when it does not look like a log, and a line when only
// its first 8 MiB were read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/speed_results.h"
#include "link/ui.h"

namespace zq37::analysis {

// The log's records; nothing when the file could not be read (ui has said
// why).
std::optional<std::vector<SbpRecord>> ReadLogRecords(Ui& ui, const std::string& path);

}  // namespace zq37::analysis
