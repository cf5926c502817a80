#include "analysis/log_file_analysis.h"

#include "logdata/sbp_loader.h"

namespace zq37::analysis {

std::optional<SpeedAnalysis> AnalyseLogFile(Ui& ui, const std::string& path) {
  const SbpFileImage image = LoadSbpFile(path);
  if (image.result != kSbpLoadOk) {
    ui.AppendMemoLine(LoadFailureLine(path, image));
    ui.ShowMessage("Load SBP failed!");
    return std::nullopt;
  }
  if (!LooksLikeSbpLog(image.bytes.data(), image.byteCount)) ui.AppendMemoLine(NotALogWarning(path));
  ui.SetBusyCursor(true);
  SpeedAnalysis analysis = AnalyseSbpBytes(image.bytes.data(), image.byteCount);
  ui.SetBusyCursor(false);
  if (image.truncated) {
    ui.AppendMemoLine("The file is larger than " + std::to_string(kMaxSbpFileBytes) +
                      " bytes: only the first " + std::to_string(kMaxSbpFileBytes) +
                      " bytes were analysed.");
  }
  return analysis;
}

}  // namespace zq37::analysis
