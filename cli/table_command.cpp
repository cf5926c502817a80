// zq37 table FILE.sbp: load an SBP file as "Load SBP " does and write its
// point table as CSV, exactly the lines of the table's CSV copy. Standard
// output carries the CSV alone; what the window would show in a box goes to
// standard error.
#include <cstdio>
#include <string>
#include <utility>

#include "cli/commands.h"
#include "logdata/point_table.h"
#include "logdata/point_table_csv.h"
#include "logdata/sbp_loader.h"

namespace zq37::cli {

namespace {

// A whole table (about 45 MB for 262,144 records) leaves in few large writes.
constexpr size_t kStdoutBufferBytes = 1 << 20;

}  // namespace

int RunTable(Ui& ui, const std::string& sbpPath) {
  SbpFileImage image = LoadSbpFile(sbpPath);
  if (image.result != kSbpLoadOk) {
    ui.ShowMessage("Load SBP failed!");
    ui.ShowMessage(LoadFailureLine(sbpPath, image));
    return 1;
  }
  if (!LooksLikeSbpLog(image.bytes.data(), image.byteCount)) {
    ui.ShowMessage(NotALogWarning(sbpPath));
  }
  if (image.truncated) {
    ui.ShowMessage("Only the first " + std::to_string(kMaxSbpFileBytes) + " bytes of " + sbpPath +
                   " were loaded.");
  }
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  const auto firstRecord = static_cast<size_t>(records.first - image.bytes.data());
  ResetPointTable(records.count);
  // The table keeps the file's bytes: no copy of a large log.
  TakeRecordsIntoPointTable(std::move(image.bytes), firstRecord, records.count);

  std::setvbuf(stdout, nullptr, _IOFBF, kStdoutBufferBytes);
  if (!WritePointTableCsv(pointTable, stdout)) {
    ui.ShowMessage("Writing the table failed.");
    return 1;
  }
  return 0;
}

}  // namespace zq37::cli
