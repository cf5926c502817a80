#include "logdata/csv_row.h"

namespace zq37 {

void AppendCsvRow(std::span<const std::string_view> cells, std::string& out) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    // Cells seldom hold a quote: copy the runs between quotes whole.
    std::string_view rest = cells[i];
    for (size_t quote = rest.find('"'); quote != std::string_view::npos; quote = rest.find('"')) {
      out.append(rest.data(), quote + 1);
      out += '"';
      rest.remove_prefix(quote + 1);
    }
    out.append(rest.data(), rest.size());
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
