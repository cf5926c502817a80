// Rows of the library's files: finding a log by its path or by its records,
// adding and changing one, and the small changes the user asks for (a note,
// forgetting). The sessions a file holds are linked by session_identity.h.
// Each changing call is meant to run inside one WriteTransaction of the
// caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/log_facts.h"
#include "library/session_summary.h"
#include "library/sqlite_handle.h"

namespace zq37::library {

struct FileStamp {
  uint64_t size = 0;
  int64_t mtimeNs = 0;  // the file system's modification time
};

// Where a downloaded log came from in the watch: the log area it was read
// from and when.
struct DownloadOrigin {
  uint32_t cycStart = 0;
  uint32_t cycBlank = 0;
  int64_t downloadedMs = 0;
};

struct KnownLog {
  int64_t id = 0;
  std::string path;
  FileStamp stamp;
  std::string recordHash;
  uint32_t recordCount = 0;
  // Added by a library of the first schema, whose sessions are not yet
  // known by their content: the file must be read again.
  bool identifyPending = false;
};

// nullopt with found == false when there is no such log; ok is false when
// SQLite failed.
struct LogLookup {
  bool ok = true;
  std::optional<KnownLog> log;
};
LogLookup FindLogByPath(Database& db, const std::string& path);
LogLookup FindLogByRecords(Database& db, const std::string& recordHash, uint32_t recordCount);

// Adds the log's row (its sessions are linked apart); the new id, or 0 on
// failure.
int64_t InsertLog(Database& db, const std::string& path, const FileStamp& stamp,
                  const LogFacts& facts, const DownloadOrigin* origin, int64_t addedMs);
bool UpdateLogFile(Database& db, int64_t logId, const std::string& path, const FileStamp& stamp);
// The file at a known path now holds other records: the row takes them, and
// loses its links to sessions (linked again from the new records).
bool UpdateLogContent(Database& db, int64_t logId, const FileStamp& stamp, const LogFacts& facts);
bool SetDownloadOrigin(Database& db, int64_t logId, const DownloadOrigin& origin);
// The file's sessions are linked by their content.
bool MarkIdentified(Database& db, int64_t logId);
// The file's row goes, and the sessions no other file holds go with it; a
// forgotten session stays, so that it stays forgotten, and so does one with
// a note (unlisted until a file brings the sail back).
bool DeleteLog(Database& db, int64_t logId);
bool DeleteOrphanSessions(Database& db);

// False on failure; changed == 0 when there is no such session (a
// forgotten one counts as none).
bool SetSessionNote(Database& db, int64_t sessionId, const std::string& note, int& changed);
// Marks the session forgotten: no list or best shows it, and no file
// brings it back.
bool ForgetSession(Database& db, int64_t sessionId, int& changed);

// The version of the result rules the whole library was last brought up to.
bool ReadResultRules(Database& db, int64_t& version);
bool WriteResultRules(Database& db, int64_t version);

// Every log file the library knows, for the check.
bool AllLogs(Database& db, std::vector<KnownLog>& logs);

}  // namespace zq37::library
