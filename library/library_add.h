// Adding log files to the library: each file is one transaction, so another
// program sees whole logs only, and a failure leaves what was added before.
//
// A file whose path, size and modification time the library already holds is
// known without being read. Any other file is read and named by its records:
// a log the library holds under another path that is gone was moved (its
// path is brought up to date); one whose old path still exists is a copy and
// is not added twice. The sessions a file holds are linked to the sails the
// library knows by their content (session_identity.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/library_store.h"
#include "library/sqlite_handle.h"
#include "link/ui.h"

namespace zq37::library {

enum class AddOutcome {
  kAdded,
  kKnown,       // the library holds it already (also a copy of a known log)
  kMoved,       // known under another path that is gone; the path was updated
  kReplaced,    // the file at a known path now holds another log
  kNotALog,     // not an SBP log: skipped
  kUnreadable,  // could not be read: skipped
  kFailed,      // SQLite failed; error says why
};

struct AddedFile {
  AddOutcome outcome = AddOutcome::kFailed;
  int64_t logId = 0;
  uint32_t sessions = 0;  // sessions new to the library
  std::string error;      // why it was unreadable or failed
};

// Adds one file; origin (may be null) records where a download came from.
// readAgain reads a known file even when it looks unchanged, and computes
// its sessions' results again (after the result rules changed).
AddedFile AddLogFile(Database& db, const std::string& path, const DownloadOrigin* origin,
                     int64_t nowMs, bool readAgain = false);

// The files to add: files named are taken as they are; folders are searched
// recursively for files ending in .sbp (any letter case). Paths that name
// nothing go to `missing`. Sorted and without repeats.
std::vector<std::string> CollectLogFiles(const std::vector<std::string>& paths,
                                         std::vector<std::string>& missing);

struct AddCounts {
  uint32_t added = 0;
  uint32_t sessions = 0;
  uint32_t known = 0;
  uint32_t moved = 0;
  uint32_t replaced = 0;
  uint32_t notLogs = 0;
  uint32_t unreadable = 0;
  uint32_t failed = 0;
  std::string firstError;  // the first SQLite failure, for the user
};

// Adds every file, moving the Ui's gauge one step per file.
AddCounts AddLogFiles(Database& db, const std::vector<std::string>& files, Ui& ui, int64_t nowMs);

// "Added 3 logs (4 sessions); 10 known, 1 moved, 2 not SBP logs, 0 unreadable."
std::string AddSummaryLine(const AddCounts& counts);

// The file's size and modification time; false when it cannot be read.
bool StampOf(const std::string& path, FileStamp& stamp);
// The absolute, normal form under which the library keeps a path.
std::string LibraryFilePath(const std::string& path);

}  // namespace zq37::library
