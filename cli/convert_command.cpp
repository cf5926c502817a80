// zq37 convert FILE.sbp [--split] [--no-track-split] [--open]: "Log Convert"
// on the command line. The files go to the current working directory; the
// lines the window writes to its log go to standard output, ending with the
// statistic the window shows beside the button (not after a split, which
// counts nothing).
#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "export/export_counters.h"
#include "export/sbp_export.h"
#include "link/utf8_path.h"

namespace zq37::cli {

int RunConvert(Ui& ui, const std::string& sbpPath, const SbpExportOptions& options) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(PathFromUtf8(sbpPath), error)) {
    ui.ShowMessage("File not exist!");
    return 1;
  }
  const SbpExportResult result = RunSbpExport(sbpPath, options, ui);
  // Splitting converts nothing: its run has no counts to show.
  if (result.statisticChanged && !options.splitSbp) {
    ui.AppendMemoLine(ConvertStatisticText(exportCounters));
  }
  return result.everyFileMade ? 0 : 1;
}

}  // namespace zq37::cli
