/*
 * Sorts every log the library knows into missing, changed or unchanged, and moves the gauge one
 * step per file. Only a file whose size or modification time differs from the stored stamp is
 * loaded and hashed again, so a copy with the same records is not reported.
 */
#include "library/library_check.h"

#include "library/library_add.h"
#include "library/library_store.h"
#include "library/log_facts.h"
#include "logdata/sbp_loader.h"

namespace zq37::library {

bool FileStillHolds(const std::string& path, const std::string& recordHash,
                    uint32_t recordCount) {
  const SbpFileImage image = LoadSbpFile(path);
  // A file that cannot be loaded is reported as changed, not missing, because its stamp could
  // still be read.
  if (image.result != kSbpLoadOk) return false;
  const LogFacts facts = ReadLogFacts(image.bytes.data(), image.byteCount);
  return facts.recordHash == recordHash && facts.recordCount == recordCount;
}

CheckReport CheckLibraryFiles(Database& db, Ui& ui) {
  CheckReport report;
  std::vector<KnownLog> logs;
  // When AllLogs fails, the report has ok false, files 0 and no problems.
  if (!AllLogs(db, logs)) {
    report.ok = false;
    return report;
  }
  report.files = logs.size();
  ui.SetGaugeMax(static_cast<uint32_t>(logs.size()));
  uint32_t done = 0;
  for (const KnownLog& log : logs) {
    FileStamp stamp;
    if (!StampOf(log.path, stamp)) {
      report.problems.push_back({FileState::kMissing, log.path});
    } else if ((stamp.size != log.stamp.size || stamp.mtimeNs != log.stamp.mtimeNs) &&
               !FileStillHolds(log.path, log.recordHash, log.recordCount)) {
      report.problems.push_back({FileState::kChanged, log.path});
    }
    ui.SetGaugePosition(++done);
  }
  return report;
}

}  // namespace zq37::library
