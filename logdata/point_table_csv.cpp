#include "logdata/point_table_csv.h"

#include <array>
#include <string_view>

#include "logdata/csv_row.h"

namespace zq37 {

namespace {

// Lines are gathered into chunks of about this size before each write.
constexpr size_t kWriteChunkBytes = 1 << 20;

}  // namespace

void AppendPointTableCsvRow(const PointTable& table, uint32_t row, std::string& out) {
  std::array<FixedText, kPointTableColumns> texts;
  table.RowTexts(row, texts);
  std::array<std::string_view, kPointTableColumns> cells;
  const int columns = table.ColumnCount();
  for (int c = 0; c < columns; ++c) cells[c] = texts[c].View();
  AppendCsvRow(std::span(cells.data(), static_cast<size_t>(columns)), out);
}

bool WritePointTableCsv(const PointTable& table, std::FILE* out) {
  std::string chunk;
  chunk.reserve(kWriteChunkBytes + 4096);
  auto flush = [&] {
    const bool written = std::fwrite(chunk.data(), 1, chunk.size(), out) == chunk.size();
    chunk.clear();
    return written;
  };
  for (uint32_t row = 0; row < table.RowCount(); ++row) {
    AppendPointTableCsvRow(table, row, chunk);
    if (chunk.size() >= kWriteChunkBytes && !flush()) return false;
  }
  return flush() && std::fflush(out) == 0;
}

}  // namespace zq37
