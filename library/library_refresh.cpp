/*
 * Recomputes stored results when the library's rule version is behind
 * analysis::kResultRulesVersion. It re-adds each known file that still exists, counts the missing
 * ones, then writes the new version inside a write transaction and builds the notice line.
 */
#include "library/library_refresh.h"

#include <vector>

#include "analysis/speed_rules.h"
#include "library/library_add.h"
#include "library/library_store.h"

namespace zq37::library {

bool BringResultsUpToDate(Database& db, int64_t nowMs, std::string& notice) {
  int64_t rules = 0;
  if (!ReadResultRules(db, rules)) return false;
  // When the version is current, notice is left untouched.
  if (rules >= analysis::kResultRulesVersion) return true;
  std::vector<KnownLog> logs;
  if (!AllLogs(db, logs)) return false;
  uint32_t read = 0;
  uint32_t missing = 0;
  for (const KnownLog& log : logs) {
    FileStamp stamp;
    if (!StampOf(log.path, stamp)) {
      ++missing;
      continue;
    }
    // The file is added again with no download origin. Only kFailed stops the run; any other
    // outcome counts the file as read.
    const AddedFile again = AddLogFile(db, log.path, nullptr, nowMs, true);
    if (again.outcome == AddOutcome::kFailed) return false;
    ++read;
  }
  // Another program may have done the same meanwhile: it wrote the same.
  WriteTransaction transaction(db);
  if (!transaction.Began() || !WriteResultRules(db, analysis::kResultRulesVersion) ||
      !transaction.Commit()) {
    return false;
  }
  notice = "The library's results were computed again by the current speed rules (" +
           std::to_string(read) + (read == 1 ? " file" : " files") + "; notes kept)";
  // For example, 3 files read and 1 missing give "(3 files; notes kept); 1 missing file keeps its
  // results until added again."
  if (missing > 0) {
    notice += "; " + std::to_string(missing) +
              (missing == 1 ? " missing file keeps" : " missing files keep") +
              " its results until added again";
  }
  notice += ".";
  return true;
}

}  // namespace zq37::library
