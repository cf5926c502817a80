// How `zq37 library list` and `zq37 library best` print: a table for
// people, or CSV for scripts. Times in UTC ISO 8601, speeds in knots (km/h
// with --kmh). Text that came from outside (notes, paths, the watch's user
// name) is printed with its control characters replaced, so that it cannot
// steer the terminal.
#pragma once

#include <optional>
#include <vector>

#include "library/library_queries.h"

namespace zq37::cli {

struct LibraryPrintOptions {
  bool csv = false;
  bool kmh = false;
};

void PrintSessions(const std::vector<library::SessionRow>& rows, const LibraryPrintOptions& options);
// An empty ranking names the year it was asked for.
void PrintBest(const std::vector<library::BestRow>& rows, const LibraryPrintOptions& options,
               std::optional<int> year);

}  // namespace zq37::cli
