#include "export/grid_csv.h"

#include "export/output_file.h"
#include "logdata/point_table_csv.h"
#include "logdata/sbp_loader.h"

namespace zq37 {

bool SaveGridAsCsv(const PointTable& table, const std::string& path, Ui& ui,
                   ExportReport& report) {
  OutputFile out = CreateOutputFile(path, true);
  const bool written = out.IsOpen() && WritePointTableCsv(table, out.Stream());
  if (!written || !CloseOutputFile(out)) {
    report.NotMade(ui, path, out.Error().empty() ? "a write failed" : out.Error());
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
