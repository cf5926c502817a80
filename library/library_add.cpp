#include "library/library_add.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "library/log_facts.h"
#include "library/session_identity.h"
#include "library/session_summary.h"
#include "link/utf8_path.h"
#include "logdata/sbp_loader.h"

namespace zq37::library {

namespace fs = std::filesystem;

namespace {

bool HasSbpExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".sbp";
}

AddedFile Failed(Database& db) {
  AddedFile result;
  result.outcome = AddOutcome::kFailed;
  result.error = db.Error();
  return result;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.mtimeNs == b.mtimeNs;
}

}  // namespace

bool StampOf(const std::string& path, FileStamp& stamp) {
#ifdef _WIN32
  // The C++ library of the Windows build gives modification times in whole
  // seconds; the system keeps them to 100 ns, so that a log written over
  // with one of the same size within a second still shows as changed.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(PathFromUtf8(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  // 100-ns ticks from 1601 to 1970.
  constexpr uint64_t kTicksBefore1970 = 116444736000000000ULL;
  const uint64_t ticks = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                         data.ftLastWriteTime.dwLowDateTime;
  stamp.size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  stamp.mtimeNs = (static_cast<int64_t>(ticks) - static_cast<int64_t>(kTicksBefore1970)) * 100;
  return true;
#else
  std::error_code ec;
  const auto status = fs::status(PathFromUtf8(path), ec);
  if (ec || !fs::is_regular_file(status)) return false;
  stamp.size = fs::file_size(PathFromUtf8(path), ec);
  if (ec) return false;
  const auto time = fs::last_write_time(PathFromUtf8(path), ec);
  if (ec) return false;
  stamp.mtimeNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  return true;
#endif
}

std::string LibraryFilePath(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(PathFromUtf8(path), ec);
  return (ec ? PathFromUtf8(path) : absolute).lexically_normal().string();
}

AddedFile AddLogFile(Database& db, const std::string& givenPath, const DownloadOrigin* origin,
                     int64_t nowMs, bool readAgain) {
  const std::string path = LibraryFilePath(givenPath);
  AddedFile result;
  FileStamp stamp;
  if (!StampOf(path, stamp)) {
    result.outcome = AddOutcome::kUnreadable;
    result.error = "it is not a file that can be read";
    return result;
  }
  // The quick way for what was added before: no reading, no transaction.
  if (origin == nullptr && !readAgain) {
    const LogLookup byPath = FindLogByPath(db, path);
    if (!byPath.ok) return Failed(db);
    if (byPath.log && SameStamp(byPath.log->stamp, stamp) && !byPath.log->identifyPending) {
      result.outcome = AddOutcome::kKnown;
      result.logId = byPath.log->id;
      return result;
    }
  }

  const SbpFileImage image = LoadSbpFile(path);
  if (image.result != kSbpLoadOk) {
    // An empty file holds no log at all.
    result.outcome = image.result == kSbpLoadNothingRead && stamp.size == 0
                         ? AddOutcome::kNotALog
                         : AddOutcome::kUnreadable;
    result.error = image.reason;
    return result;
  }
  if (!LooksLikeSbpLog(image.bytes.data(), image.byteCount)) {
    result.outcome = AddOutcome::kNotALog;
    return result;
  }
  const LogFacts facts = ReadLogFacts(image.bytes.data(), image.byteCount);
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);

  // The analysis is the long part: done before the write lock is taken,
  // unless the log is known and nothing of it is to be computed again.
  std::vector<SessionSummary> sessions;
  bool summarised = false;
  const auto summarise = [&]() {
    if (summarised) return;
    sessions = SummariseSessions(records.first, records.count);
    summarised = true;
  };
  {
    const LogLookup known = FindLogByRecords(db, facts.recordHash, facts.recordCount);
    if (!known.ok) return Failed(db);
    if (!known.log || known.log->identifyPending || readAgain) summarise();
  }
  const auto link = [&](int64_t logId, bool pendingFromFirstSchema) {
    summarise();
    return LinkSessions(db, logId, records.first, facts.serialNumber, sessions,
                        {.piecesWithoutSessionWereForgotten = pendingFromFirstSchema},
                        result.sessions) &&
           MarkIdentified(db, logId);
  };

  WriteTransaction transaction(db);
  if (!transaction.Began()) return Failed(db);
  // Looked up again under the lock: another program may have added it.
  const LogLookup byPath = FindLogByPath(db, path);
  const LogLookup byRecords = FindLogByRecords(db, facts.recordHash, facts.recordCount);
  if (!byPath.ok || !byRecords.ok) return Failed(db);

  if (byRecords.log) {
    const KnownLog& log = *byRecords.log;
    result.logId = log.id;
    result.outcome = AddOutcome::kKnown;
    if (log.path == path) {
      if (!SameStamp(log.stamp, stamp) && !UpdateLogFile(db, log.id, path, stamp)) {
        return Failed(db);
      }
    } else if (!fs::exists(PathFromUtf8(log.path))) {
      // Moved or renamed. A row that still names this path holds another
      // log that is no longer there.
      if (byPath.log && !DeleteLog(db, byPath.log->id)) return Failed(db);
      if (!UpdateLogFile(db, log.id, path, stamp)) return Failed(db);
      result.outcome = AddOutcome::kMoved;
    } else if (byPath.log) {
      // A copy of a known log written over another known log: no file
      // holds that other log any more, so its row goes. The copy itself is
      // known already under its first path.
      if (!DeleteLog(db, byPath.log->id)) return Failed(db);
      result.outcome = AddOutcome::kReplaced;
    }
    if (origin != nullptr && !SetDownloadOrigin(db, log.id, *origin)) return Failed(db);
    if ((log.identifyPending || readAgain) && !link(log.id, log.identifyPending)) {
      return Failed(db);
    }
    if (!transaction.Commit()) return Failed(db);
    return result;
  }

  // New records. The file at a known path now holds another log: its row
  // takes the new records, and the sails it held are found again in them
  // (a grown log keeps its sessions' notes and ids); those it no longer
  // holds, and no other file does, go.
  if (byPath.log) {
    result.logId = byPath.log->id;
    if (!UpdateLogContent(db, result.logId, stamp, facts)) return Failed(db);
    if (origin != nullptr && !SetDownloadOrigin(db, result.logId, *origin)) return Failed(db);
    result.outcome = AddOutcome::kReplaced;
  } else {
    result.logId = InsertLog(db, path, stamp, facts, origin, nowMs);
    if (result.logId == 0) return Failed(db);
    result.outcome = AddOutcome::kAdded;
  }
  if (!link(result.logId, false) || !DeleteOrphanSessions(db)) return Failed(db);
  if (!transaction.Commit()) return Failed(db);
  return result;
}

std::vector<std::string> CollectLogFiles(const std::vector<std::string>& paths,
                                         std::vector<std::string>& missing) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (fs::is_directory(PathFromUtf8(path), ec)) {
      fs::recursive_directory_iterator it(PathFromUtf8(path),
                                          fs::directory_options::skip_permission_denied, ec);
      for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (it->is_regular_file(fileError) && HasSbpExtension(it->path())) {
          files.push_back(LibraryFilePath(it->path().string()));
        }
      }
    } else if (fs::exists(PathFromUtf8(path), ec)) {
      files.push_back(LibraryFilePath(path));
    } else {
      missing.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

AddCounts AddLogFiles(Database& db, const std::vector<std::string>& files, Ui& ui,
                      int64_t nowMs) {
  AddCounts counts;
  ui.SetGaugeMax(static_cast<uint32_t>(files.size()));
  ui.SetGaugePosition(0);
  uint32_t done = 0;
  for (const std::string& file : files) {
    const AddedFile added = AddLogFile(db, file, nullptr, nowMs);
    switch (added.outcome) {
      case AddOutcome::kAdded:
      case AddOutcome::kReplaced:
        ++(added.outcome == AddOutcome::kAdded ? counts.added : counts.replaced);
        counts.sessions += added.sessions;
        break;
      case AddOutcome::kKnown:
        ++counts.known;
        break;
      case AddOutcome::kMoved:
        ++counts.moved;
        break;
      case AddOutcome::kNotALog:
        ++counts.notLogs;
        break;
      case AddOutcome::kUnreadable:
        ++counts.unreadable;
        break;
      case AddOutcome::kFailed:
        ++counts.failed;
        if (counts.firstError.empty()) counts.firstError = file + ": " + added.error;
        break;
    }
    ui.SetGaugePosition(++done);
    ui.PumpMessages();
  }
  return counts;
}

std::string AddSummaryLine(const AddCounts& c) {
  const auto plural = [](uint32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string line = "Added " + plural(c.added, "log", "logs") + " (" +
                     plural(c.sessions, "session", "sessions") + "); " +
                     std::to_string(c.known) + " known, " + std::to_string(c.moved) + " moved, ";
  if (c.replaced > 0) line += std::to_string(c.replaced) + " changed, ";
  line += plural(c.notLogs, "not an SBP log", "not SBP logs") + ", " +
          std::to_string(c.unreadable) + " unreadable";
  if (c.failed > 0) line += ", " + std::to_string(c.failed) + " failed";
  return line + ".";
}

}  // namespace zq37::library
