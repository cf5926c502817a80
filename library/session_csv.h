// The sessions as CSV, one row per session: what `zq37 library list --csv`
// prints and what a window exports, the same bytes in both. Times in UTC ISO
// 8601, speeds in knots or km/h, numbers in the C locale; text from outside
// (notes, paths, the watch's user name) has its control characters replaced
// and is quoted where it holds a comma or a quote.
#pragma once

#include <string>
#include <vector>

#include "library/library_queries.h"

namespace zq37::library {

std::string SessionsCsv(const std::vector<SessionRow>& rows, bool kmh);

// Text from outside with its control characters replaced by '?'.
std::string PrintableText(const std::string& text);
// The text as one CSV field: printable, quoted where it must be.
std::string CsvField(const std::string& text);

}  // namespace zq37::library
