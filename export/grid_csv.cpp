#include "export/grid_csv.h"

#include "export/output_file.h"
#include "logdata/point_table_csv.h"
#include "logdata/sbp_loader.h"

namespace zq37 {

namespace {

// Rows are gathered into chunks of about this size before each write.
constexpr size_t kWriteChunkBytes = 1 << 20;

}  // namespace

bool SaveGridAsCsv(const PointTable& table, const std::string& path, Ui& ui, ExportReport& report) {
  OutputFile out = CreateOutputFile(path, true);
  std::string chunk;
  chunk.reserve(kWriteChunkBytes + 4096);
  for (uint32_t row = 0; row < table.RowCount() && out.IsOpen(); ++row) {
    AppendPointTableCsvRow(table, row, chunk);
    if (chunk.size() >= kWriteChunkBytes) {
      WriteOutputFile(out, chunk.data(), chunk.size());
      chunk.clear();
    }
  }
  WriteOutputFile(out, chunk.data(), chunk.size());
  if (!CloseOutputFile(out)) {
    report.NotMade(ui, path, out.Error());
    return false;
  }
  report.made.push_back(path);
  ui.AppendMemoLine(path + " CSV file created.");
  return true;
}

std::optional<PointTable> PointTableOfFile(const std::string& sbpPath) {
  const SbpFileImage image = LoadSbpFile(sbpPath);
  if (image.result != kSbpLoadOk) return std::nullopt;
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  PointTable table;
  table.Reset(records.count);
  table.AddRecords(records.first, records.count);
  return table;
}

}  // namespace zq37
