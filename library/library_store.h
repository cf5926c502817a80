// Rows of the library: finding a log by its path or by its records, adding
// one with its sessions and results, and the small changes the user asks for
// (a note, forgetting). Each changing call is meant to run inside one
// WriteTransaction of the caller.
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
};

// nullopt with found == false when there is no such log; ok is false when
// SQLite failed.
struct LogLookup {
  bool ok = true;
  std::optional<KnownLog> log;
};
LogLookup FindLogByPath(Database& db, const std::string& path);
LogLookup FindLogByRecords(Database& db, const std::string& recordHash, uint32_t recordCount);

// Adds the log and its sessions; the new log's id, or 0 on failure.
int64_t InsertLog(Database& db, const std::string& path, const FileStamp& stamp,
                  const LogFacts& facts, const std::vector<SessionSummary>& sessions,
                  const DownloadOrigin* origin, int64_t addedMs);
bool UpdateLogFile(Database& db, int64_t logId, const std::string& path, const FileStamp& stamp);
bool SetDownloadOrigin(Database& db, int64_t logId, const DownloadOrigin& origin);
bool DeleteLog(Database& db, int64_t logId);

// False with changed == 0 when there is no such session.
bool SetSessionNote(Database& db, int64_t sessionId, const std::string& note, int& changed);
bool DeleteSession(Database& db, int64_t sessionId, int& changed);

// Every log file the library knows, for the check.
bool AllLogs(Database& db, std::vector<KnownLog>& logs);

}  // namespace zq37::library
