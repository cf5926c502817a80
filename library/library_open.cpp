#include "library/library_open.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "analysis/utc_millis.h"
#include "library/library_refresh.h"
#include "library/library_repair.h"
#include "library/library_schema.h"
#include "link/utf8_path.h"

namespace zq37::library {

namespace fs = std::filesystem;

namespace {

enum class Setup { kReady, kDamaged, kFailed };

// Two programs that open a new library at once can meet in a lock that
// SQLite settles by failing one of them at once, without the busy timeout
// (one turns the file to WAL while the other waits to write the schema):
// the step is tried again, for as long as the busy timeout.
template <typename Step>
bool RetryWhileBusy(Database& db, Step step) {
  constexpr int kPauseMs = 20;
  for (int waited = 0;; waited += kPauseMs) {
    if (step()) return true;
    if (db.LastCode() != SQLITE_BUSY || waited >= kBusyTimeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  }
}

// A file that SQLite would open read-only although it may be written: its
// header asks for a newer file format than it has (a damaged version byte:
// 1 or 2 at offset 18 for writing, 19 for reading).
bool AsksForNewerFormat(const std::string& path) {
  char header[20] = {};
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  file.read(header, sizeof header);
  return file.gcount() == sizeof header && (header[18] > 2 || header[19] > 2);
}

Setup SetUp(Database& db, const std::string& path, OpenCheck check, std::string& why) {
  const auto failed = [&]() {
    why = db.Error();
    return IsDamage(db.LastCode()) ? Setup::kDamaged : Setup::kFailed;
  };
  // Before anything that may wait for another program's lock.
  if (sqlite3_busy_timeout(db.Handle(), kBusyTimeoutMs) != SQLITE_OK) return failed();
  if (!db.Execute("PRAGMA foreign_keys = ON")) return failed();
  if (AsksForNewerFormat(path)) {
    why = "its header names a file format this program cannot write";
    return Setup::kDamaged;
  }
  // The first read of the file: a damaged one either fails or has its
  // faults listed. The full check compares every index with its table (the
  // quick one does not): a stale index answers queries with wrong rows.
  if (check == OpenCheck::kFull) {
    Statement integrity(db, "PRAGMA integrity_check(3)");
    std::string faults;
    while (integrity.Step()) {
      if (integrity.Text(0) != "ok") faults += integrity.Text(0);
    }
    if (!integrity.Done()) return failed();
    if (!faults.empty()) {
      why = "SQLite's integrity check found faults";
      return Setup::kDamaged;
    }
  }
  std::string mode;
  if (!RetryWhileBusy(db, [&] { return db.QueryText("PRAGMA journal_mode = WAL", mode); })) {
    return failed();
  }
  // With WAL, NORMAL cannot corrupt the file; a power cut may lose the last
  // additions, which `library add` brings back.
  if (!db.Execute("PRAGMA synchronous = NORMAL")) return failed();
  int64_t version = 0;
  SchemaStatus schema = SchemaStatus::kFailed;
  RetryWhileBusy(db, [&] {
    schema = MigrateSchema(db, version);
    return schema != SchemaStatus::kFailed;
  });
  switch (schema) {
    case SchemaStatus::kReady:
      if (SchemaReadable(db)) return Setup::kReady;
      why = "its table definitions are damaged";
      return Setup::kDamaged;
    case SchemaStatus::kTooNew:
      why = "it was made by a newer zq37 (schema " + std::to_string(version) +
            "; this one knows up to " + std::to_string(kSchemaVersion) +
            "); use that version, or another file with --library PATH";
      return Setup::kFailed;
    case SchemaStatus::kFailed:
      break;
  }
  // A schema that cannot be brought up to date although it is ours ("table
  // already exists": a damaged schema cookie or version) is damage too.
  if (db.LastCode() == SQLITE_ERROR) {
    why = "its schema is damaged";
    return Setup::kDamaged;
  }
  return failed();
}

}  // namespace

bool LooksLikeSqliteFile(const std::string& path) {
  // The 16 bytes every SQLite database file begins with.
  static constexpr char kMagic[16] = "SQLite format 3";
  std::error_code ec;
  const fs::path name = PathFromUtf8(path);
  if (!fs::exists(name, ec) || fs::file_size(name, ec) == 0) return true;
  char head[sizeof kMagic] = {};
  std::ifstream file(name, std::ios::binary);
  file.read(head, sizeof head);
  return file.gcount() == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0;
}

bool IsDamage(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

std::string CompactUtcStamp(int64_t nowMs) {
  // "2026-12-17T00:15:00.000Z" -> "20261217T001500Z": no colons, which some
  // file systems refuse in names.
  std::string stamp;
  for (char c : analysis::FormatUtcMillis(nowMs).substr(0, 19)) {
    if (c != '-' && c != ':') stamp += c;
  }
  return stamp + "Z";
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

OpenedLibrary OpenLibrary(const std::string& path, int64_t nowMs, OpenCheck check) {
  OpenedLibrary library;
  library.path = path;
  std::error_code ec;
  const fs::path parent = PathFromUtf8(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    library.error = "The folder " + parent.string() + " for the library cannot be made: " +
                    ec.message() + ".";
    return library;
  }
  std::error_code kind;
  if (fs::is_directory(PathFromUtf8(path), kind) || !LooksLikeSqliteFile(path)) {
    library.notALibrary = true;
    library.error = path + " is not a session library; it was left as it is. Name the "
                    "library's own file with --library, or leave the option out.";
    return library;
  }
  std::string why;
  Setup setup = Setup::kFailed;
  if (library.db.Open(path, true)) {
    setup = SetUp(library.db, path, check, why);
  } else {
    why = library.db.Error();
    if (IsDamage(library.db.LastCode())) setup = Setup::kDamaged;
  }
  if (setup == Setup::kDamaged) {
    library.db.Close();
    const std::string aside = path + ".damaged-" + CompactUtcStamp(nowMs);
    const RepairReport repair = RepairLibrary(path, aside);
    if (repair.repaired) {
      library.movedAsideNotice = repair.line;
    } else {
      // Nothing to keep: set aside whole, and a new library started.
      if (!MoveAside(path, aside, library.error)) {
        library.error = "The library " + path + " is damaged (" + why + ") and " +
                        library.error + ".";
        return library;
      }
      library.movedAsideNotice = "The library " + path + " was damaged (" + why +
                                 ") and nothing of it could be read; it was moved aside as " +
                                 aside + " and a new one was started: add your log folders "
                                 "to it again.";
    }
    if (library.db.Open(path, true)) {
      setup = SetUp(library.db, path, check, why);
    } else {
      why = library.db.Error();
    }
  }
  if (setup != Setup::kReady) {
    library.db.Close();
    if (library.error.empty()) library.error = "The library " + path + " cannot be used: " + why + ".";
    return library;
  }
  if (!BringResultsUpToDate(library.db, nowMs, library.updatedNotice)) {
    library.error = "The library " + path + " cannot be brought up to date: " +
                    library.db.Error() + ".";
    library.db.Close();
    return library;
  }
  library.ok = true;
  return library;
}

}  // namespace zq37::library
