// The results of a file's sessions as one table, the CSV `zq37 speeds --csv`
// writes and the Speeds window saves: the rows of ResultsTable, each after
// the session it belongs to (1 for the first), a row "left_out" for each
// stretch the rider left out, then the best of each result over the
// sessions ("best") with the session it came from.
#pragma once

#include <optional>
#include <string>

#include "analysis/file_speeds.h"

namespace zq37::analysis {

// Columns: session, result, knots, kmh, start_utc, end_utc, distance_m,
// from_session. With `only` (counted from 0), that session's rows alone.
std::string SessionsTable(const FileSpeeds& file, char separator,
                          std::optional<size_t> only = std::nullopt);

}  // namespace zq37::analysis
