/*
 * Builds the CSV copy of a log's point table, either from a table already in hand (SaveGridAsCsv)
 * or from a fresh read of the SBP file on a worker thread (GridCsvInBackground). Both paths fill
 * an OutputFile through WriteGridRows and finish through CloseGridCsv, so they report the file the
 * same way. The worker only loads and writes. Finish joins it before touching tableRead_ or out_,
 * and only then closes the file and talks to the Ui.
 */
#include "export/grid_csv.h"

#include "export/output_file.h"
#include "logdata/point_table_csv.h"
#include "logdata/sbp_loader.h"

namespace zq37 {

namespace {

// Rows are gathered into chunks of about this size before each write.
constexpr size_t kWriteChunkBytes = 1 << 20;

// Every row of the table into `out`, which stays open.
void WriteGridRows(const PointTable& table, OutputFile& out) {
  std::string chunk;
  // The extra room holds the row that carries the chunk past the limit, so the string usually does
  // not have to grow.
  chunk.reserve(kWriteChunkBytes + 4096);
  // Rows stop once the file is no longer open, since any further writes would be dropped anyway.
  for (uint32_t row = 0; row < table.RowCount() && out.IsOpen(); ++row) {
    AppendPointTableCsvRow(table, row, chunk);
    if (chunk.size() >= kWriteChunkBytes) {
      WriteOutputFile(out, chunk.data(), chunk.size());
      chunk.clear();
    }
  }
  // Writes the last, partial chunk; an empty one writes nothing.
  WriteOutputFile(out, chunk.data(), chunk.size());
}

// Puts the written file in place and says so.
bool CloseGridCsv(OutputFile& out, const std::string& path, Ui& ui, ExportReport& report) {
  if (!CloseOutputFile(out)) {
    report.NotMade(ui, path, out.Error());
    return false;
  }
  report.made.push_back(path);
  ui.AppendMemoLine(path + " CSV file created.");
  return true;
}

}  // namespace

bool SaveGridAsCsv(const PointTable& table, const std::string& path, Ui& ui, ExportReport& report) {
  OutputFile out = CreateOutputFile(path, true);
  WriteGridRows(table, out);
  return CloseGridCsv(out, path, ui, report);
}

GridCsvInBackground::GridCsvInBackground(std::string sbpPath, std::string csvPath)
    : sbpPath_(std::move(sbpPath)), csvPath_(std::move(csvPath)) {
  worker_ = std::thread([this] {
    const std::optional<PointTable> table = PointTableOfFile(sbpPath_);
    if (!table) return;
    // Set only when the file loaded. Finish reads it after the join, so the worker and the caller
    // never touch it at the same time.
    tableRead_ = true;
    out_ = CreateOutputFile(csvPath_, true);
    WriteGridRows(*table, out_);
  });
}

GridCsvInBackground::~GridCsvInBackground() {
  if (worker_.joinable()) worker_.join();
}

bool GridCsvInBackground::Finish(Ui& ui, ExportReport& report) {
  if (worker_.joinable()) worker_.join();
  if (!tableRead_) {
    report.NotMade(ui, csvPath_, sbpPath_ + " could not be read again");
    return false;
  }
  return CloseGridCsv(out_, csvPath_, ui, report);
}

std::optional<PointTable> PointTableOfFile(const std::string& sbpPath) {
  const SbpFileImage image = LoadSbpFile(sbpPath);
  if (image.result != kSbpLoadOk) return std::nullopt;
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  // The table is reset to the record count before the records are added.
  PointTable table;
  table.Reset(records.count);
  table.AddRecords(records.first, records.count);
  return table;
}

}  // namespace zq37
