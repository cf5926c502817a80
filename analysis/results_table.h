// The speed results as plain text rows, the columns `zq37 speeds --csv`
// writes and the speeds window copies: result, knots, km/h, start and end
// (UTC), distance in metres.
#pragma once

#include <string>

#include "analysis/speed_results.h"

namespace zq37::analysis {

// The heading line, then one line per entry of ResultRows, the cells
// separated by `separator` and each line ended by "\n". A result that is
// absent keeps its key and leaves the other cells empty. No cell holds the
// separator (',' or a tab), so no cell needs quotes.
std::string ResultsTable(const SpeedResults& results, char separator);

}  // namespace zq37::analysis
