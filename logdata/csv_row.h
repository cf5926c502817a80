// One line of a CSV table as the utility writes them: every cell in double
// quotes, a quote inside a cell doubled, cells separated by commas, the line
// ended by CR LF.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zq37 {

void AppendCsvRow(std::span<const std::string_view> cells, std::string& out);
std::string FormatCsvRow(std::span<const std::string_view> cells);

}  // namespace zq37
