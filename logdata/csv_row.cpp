#include "logdata/csv_row.h"

namespace zq37 {

void AppendCsvRow(std::span<const std::string_view> cells, std::string& out) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (const char c : cells[i]) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

std::string FormatCsvRow(std::span<const std::string_view> cells) {
  std::string line;
  AppendCsvRow(cells, line);
  return line;
}

}  // namespace zq37
