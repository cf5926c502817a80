#include "logdata/csv_row.h"

#include <cstring>

namespace zq37 {

namespace {

// Writes the row from `p` on; room for the worst case (every character a
// quote) is the caller's. Returns the end.
char* WriteCsvRow(std::span<const std::string_view> cells, char* p) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) *p++ = ',';
    *p++ = '"';
    const std::string_view cell = cells[i];
    if (cell.find('"') == std::string_view::npos) {
      // Almost every cell: numbers, dates and sentences hold no quote.
      std::memcpy(p, cell.data(), cell.size());
      p += cell.size();
    } else {
      for (const char c : cell) {
        *p++ = c;
        if (c == '"') *p++ = '"';
      }
    }
    *p++ = '"';
  }
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace

void AppendCsvRow(std::span<const std::string_view> cells, std::string& out) {
  // A large table is millions of cells: a row is put together in one piece
  // and appended once, which costs less than growing the string cell by cell.
  size_t room = 2;
  for (const std::string_view cell : cells) room += 2 * cell.size() + 3;
  char row[4096];
  if (room <= sizeof row) {
    out.append(row, static_cast<size_t>(WriteCsvRow(cells, row) - row));
    return;
  }
  std::string wide(room, '\0');
  wide.resize(static_cast<size_t>(WriteCsvRow(cells, wide.data()) - wide.data()));
  out += wide;
}

std::string FormatCsvRow(std::span<const std::string_view> cells) {
  std::string line;
  AppendCsvRow(cells, line);
  return line;
}

}  // namespace zq37
