/*
 * Loads an SBP log file and decodes its records, reporting problems on the ui. A failed load
 * writes a memo line and a message and returns no records. A file that does not look like a log
 * only draws a warning, and a truncated file draws a note after its records are decoded.
 */
#include "analysis/log_file_analysis.h"

#include "logdata/sbp_loader.h"

namespace zq37::analysis {

std::optional<std::vector<SbpRecord>> ReadLogRecords(Ui& ui, const std::string& path) {
  const SbpFileImage image = LoadSbpFile(path);
  if (image.result != kSbpLoadOk) {
    ui.AppendMemoLine(LoadFailureLine(path, image));
    ui.ShowMessage("Load SBP failed!");
    return std::nullopt;
  }
  if (!LooksLikeSbpLog(image.bytes.data(), image.byteCount))
    ui.AppendMemoLine(NotALogWarning(path));
  const SbpRecords found = FindSbpRecords(image.bytes.data(), image.byteCount);
  std::vector<SbpRecord> records(found.count);
  for (uint32_t i = 0; i < found.count; ++i) {
    records[i] = DecodeSbpRecord(found.first + static_cast<size_t>(i) * kSbpRecordSize);
  }
  if (image.truncated) {
    ui.AppendMemoLine("The file is larger than " + std::to_string(kMaxSbpFileBytes) +
                      " bytes: only the first " + std::to_string(kMaxSbpFileBytes) +
                      " bytes were analysed.");
  }
  return records;
}

}  // namespace zq37::analysis
