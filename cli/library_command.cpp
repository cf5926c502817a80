// zq37 library add|list|best|note|leave-out|forget|check: the session library from the
// command line, and the addition that follows every download.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/session_text.h"
#include "cli/commands.h"
#include "cli/library_output.h"
#include "library/left_out_store.h"
#include "library/library_add.h"
#include "library/library_check.h"
#include "library/library_hooks.h"
#include "library/library_open.h"
#include "library/library_queries.h"
#include "library/library_store.h"
#include "library/session_summary.h"
#include "library/utc_text.h"
#include "link/platform.h"

namespace zq37::cli {

// The help printed after the library's usage; the preprocessor picks the paragraph naming where
// the library lives for the platform being built, and adjacent literals join into one string. Its
// "--to includes the whole day" is RunList passing true to ParseUtcDate for --to.
const char* const kLibraryHelp =
    "Actions:\n"
    "  add PATH...    add SBP files, and the .sbp files found in folders (searched\n"
    "                 recursively); files the library knows are skipped, a moved\n"
    "                 or renamed file is recognised by its records\n"
    "  list           one row per session, newest first (--from, --to, --serial,\n"
    "                 --csv)\n"
    "  best           the personal best of each result with its session (--year,\n"
    "                 --csv)\n"
    "  note ID TEXT   the session's note, e.g. the spot's name (\"\" clears it)\n"
    "  leave-out ID [FROM/TO...]\n"
    "                 leave these stretches of the session out of its results, as\n"
    "                 zq37 speeds --leave-out does (UTC, e.g. 12:10:00/12:25:30),\n"
    "                 in place of those left out before; none puts every stretch\n"
    "                 back. They are kept with the session, the log file is not\n"
    "                 changed\n"
    "  forget ID|FILE forget a session (it stays forgotten when its file is added\n"
    "                 again), or the file at that path and its sessions (write\n"
    "                 ./12 for a file named 12)\n"
    "  check          the files that are missing or changed since they were added;\n"
    "                 exit status 1 when there are any\n"
    "\n"
    "A log is cut into sessions where `zq37 convert` cuts it when it splits (a\n"
    "gap of over an hour); each session has the results `zq37 speeds` gives for\n"
    "it, and the fastest sample (max). Times are UTC; DATE is YYYY-MM-DD or\n"
    "YYYY-MM-DDTHH:MM[:SS]; --to includes the whole day it names.\n"
    "\n"
#ifdef _WIN32
    "The library is --library PATH, else %ZQ37_LIBRARY%, else the usual place,\n"
    "%LOCALAPPDATA%\\ZQ37\\library.sqlite3. It\n"
#else
    "The library is $XDG_DATA_HOME/zq37/library.sqlite3 (~/.local/share/zq37/...\n"
    "when XDG_DATA_HOME is unset), or $ZQ37_LIBRARY, or --library PATH. It\n"
#endif
    "indexes the log files and keeps your notes: a damaged library is repaired\n"
    "(what could be read is kept, the damaged file moved aside); a file that is\n"
    "no library is refused and left alone. A session is known by its records,\n"
    "so the same sail in several files (two downloads, split pieces, a\n"
    ".partial) is one session. Every `zq37 download` adds its log (see\n"
    "`zq37 download --help`).\n";

namespace {

// What RunList and RunBest return when the library turned out damaged
// before they printed anything.
constexpr int kLibraryDamaged = -1;

// The exit status when the library cannot be opened: a file that is no
// library at all was named by mistake (wrong usage), else a failure.
int CannotOpen(const library::OpenedLibrary& opened) { return opened.notALibrary ? 2 : 1; }

// Every action opens the library through here; kFull is the default, and only list and best ask
// for kHeaderOnly first. On false, `opened.notALibrary` tells CannotOpen which exit status to
// give.
bool Open(Ui& ui, const std::string& option, library::OpenedLibrary& opened,
          library::OpenCheck check = library::OpenCheck::kFull) {
  return library::OpenLibraryForUser(ui, option, opened, check);
}

// Puts the database's own error text after the step's name, e.g. "Writing the note failed: ...",
// and gives exit status 1.
int Failed(Ui& ui, library::Database& db, const std::string& what) {
  ui.ShowMessage(what + " failed: " + db.Error());
  return 1;
}

// A positive decimal number, or nothing.
std::optional<int64_t> Number(const std::string& text) {
  // At most 18 digits, so value * 10 + digit stays below the int64_t limit. Only digits are
  // accepted: no sign and no blanks, and "007" gives 7, so messages quote the operand as typed,
  // not the number.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A path that does not exist is reported, but the other files are still added. The summary line is
// printed even when some failed, and the exit status is 1 if any file failed or any path was
// missing.
int RunAdd(Ui& ui, library::Database& db, const std::vector<std::string>& paths) {
  if (paths.empty()) return UsageError("library add needs PATH...");
  std::vector<std::string> missing;
  const std::vector<std::string> files = library::CollectLogFiles(paths, missing);
  for (const std::string& path : missing) ui.ShowMessage(path + ": no such file or folder.");
  const library::AddCounts counts = library::AddLogFiles(db, files, ui, library::NowMs());
  ui.AppendMemoLine(library::AddSummaryLine(counts));
  if (counts.failed > 0) ui.ShowMessage("Adding failed for " + counts.firstError);
  return counts.failed > 0 || !missing.empty() ? 1 : 0;
}

// The filters are parsed after the library is opened, so a bad date gives status 2 from inside the
// run. That status is not kLibraryDamaged, so RunLibrary returns it without reopening.
int RunList(library::Database& db, const LibraryOptions& options) {
  library::SessionFilter filter;
  if (options.from) {
    filter.fromMs = library::ParseUtcDate(*options.from, false);
    if (!filter.fromMs) return UsageError("--from: '" + *options.from + "' is no date (YYYY-MM-DD)");
  }
  if (options.to) {
    filter.toMs = library::ParseUtcDate(*options.to, true);
    if (!filter.toMs) return UsageError("--to: '" + *options.to + "' is no date (YYYY-MM-DD)");
  }
  if (options.serial) {
    filter.serialNumber = Number(*options.serial);
    if (!filter.serialNumber) return UsageError("--serial: '" + *options.serial + "' is no number");
  }
  std::vector<library::SessionRow> rows;
  if (!library::ListSessions(db, filter, rows)) {
    // Damage goes back unprinted so that RunLibrary can reopen with the full check. Any other
    // failure is told here on standard error.
    if (library::IsDamage(db.LastCode())) return kLibraryDamaged;
    std::fprintf(stderr, "Listing the sessions failed: %s\n", db.Error().c_str());
    return 1;
  }
  PrintSessions(rows, {options.csv, options.kmh});
  // A failed flush of standard output, such as a full disk, turns a listing that was already
  // printed into exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int RunBest(library::Database& db, const LibraryOptions& options) {
  std::optional<int> year;
  if (options.year) {
    const std::optional<int64_t> y = Number(*options.year);
    // Exactly four digits: "2024" passes, while "24" and "02024" are refused even though Number
    // reads them.
    if (!y || options.year->size() != 4) return UsageError("--year: '" + *options.year + "' is no year (YYYY)");
    year = static_cast<int>(*y);
  }
  std::vector<library::BestRow> rows;
  if (!library::BestResults(db, year, rows)) {
    if (library::IsDamage(db.LastCode())) return kLibraryDamaged;
    std::fprintf(stderr, "Finding the best results failed: %s\n", db.Error().c_str());
    return 1;
  }
  PrintBest(rows, {options.csv, options.kmh}, year);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int RunNote(Ui& ui, library::Database& db, const std::vector<std::string>& operands) {
  if (operands.size() < 2) return UsageError("library note needs ID TEXT");
  const std::optional<int64_t> id = Number(operands[0]);
  if (!id) return UsageError("library note: '" + operands[0] + "' is no session ID");
  std::string note;
  // The words after the ID are joined with single blanks, so `note 5 Lake Garda` stores "Lake
  // Garda". A lone "" operand stores an empty note, which the message reports as cleared.
  for (size_t i = 1; i < operands.size(); ++i) note += (i > 1 ? " " : "") + operands[i];
  // The transaction wraps the write. If it cannot begin, the write fails, or the commit fails, the
  // database error is shown. A missing session is found afterwards, from `changed` being 0.
  library::WriteTransaction transaction(db);
  int changed = 0;
  if (!transaction.Began() || !library::SetSessionNote(db, *id, note, changed) ||
      !transaction.Commit()) {
    return Failed(ui, db, "Writing the note");
  }
  if (changed == 0) {
    ui.ShowMessage("There is no session " + operands[0] + " in the library.");
    return 1;
  }
  ui.AppendMemoLine("Session " + operands[0] + (note.empty() ? ": note cleared." : ": note written."));
  return 0;
}

int RunLeaveOut(Ui& ui, library::Database& db, const std::vector<std::string>& operands) {
  if (operands.empty()) return UsageError("library leave-out needs ID [FROM/TO...]");
  const std::optional<int64_t> id = Number(operands[0]);
  if (!id) return UsageError("library leave-out: '" + operands[0] + "' is no session ID");
  library::SessionRecords session;
  std::string error;
  // The session's records are read before anything is parsed: the spans need its day, and
  // WriteLeftOut needs the same records.
  if (!library::ReadSessionRecords(db, *id, session, error)) {
    ui.ShowMessage("Session " + operands[0] + " cannot be read: " + error + ".");
    return 1;
  }
  // The day comes from the session's results with nothing left out. It is given to ParseLeftOut
  // for each span, like the help's time-only 12:10:00/12:25:30.
  const std::optional<int64_t> day =
      analysis::SingleDay(library::SessionSpeedsLeftOut(session.first, session.count, {}), 0);
  std::vector<analysis::LeftOut> stretches;
  // Every span is parsed before the transaction starts, so one bad span is a usage error and
  // nothing is written.
  for (size_t i = 1; i < operands.size(); ++i) {
    const std::optional<analysis::LeftOut> span = analysis::ParseLeftOut(operands[i], day, error);
    if (!span) return UsageError("library leave-out: " + error);
    stretches.push_back(*span);
  }
  library::WriteTransaction transaction(db);
  int changed = 0;
  if (!transaction.Began() ||
      !library::WriteLeftOut(db, *id, stretches, session.first, session.count, changed) ||
      !transaction.Commit()) {
    return Failed(ui, db, "Writing what was left out");
  }
  if (changed == 0) {
    ui.ShowMessage("There is no session " + operands[0] + " in the library.");
    return 1;
  }
  // No spans replace the ones stored before with none, which puts the whole session back.
  if (stretches.empty()) {
    ui.AppendMemoLine("Session " + operands[0] + ": every stretch put back.");
    return 0;
  }
  // The results are computed again with the new spans, only to report each stretch. A stretch
  // holding no records is still stored; it just gets its own message.
  const analysis::FileSpeeds speeds =
      library::SessionSpeedsLeftOut(session.first, session.count, stretches);
  for (const analysis::LeftOutStretch& stretch : speeds.leftOut) {
    if (stretch.records == 0) {
      ui.ShowMessage(analysis::LeftOutText(stretch.span) +
                     ": the session holds no fix in it, so it changes nothing.");
    }
  }
  ui.AppendMemoLine("Session " + operands[0] + ": results computed again.");
  for (const analysis::LeftOutStretch& stretch : speeds.leftOut) {
    ui.AppendMemoLine(analysis::LeftOutLine(stretch));
  }
  return 0;
}

// Only the path named: a copy of a known log, or a file the library knows
// under another path, is not that path.
int ForgetFile(Ui& ui, library::Database& db, const std::string& file) {
  // The lookup is by the path as the library stores it (LibraryFilePath), not by the file's
  // records.
  const library::LogLookup found = library::FindLogByPath(db, library::LibraryFilePath(file));
  if (!found.ok) return Failed(ui, db, "Finding the file");
  if (!found.log) {
    ui.ShowMessage(file + " is not in the library.");
    return 1;
  }
  library::WriteTransaction transaction(db);
  // DeleteLog removes the log row by its id; the message then names the stored path, which can
  // differ from the text the user typed.
  if (!transaction.Began() || !library::DeleteLog(db, found.log->id) || !transaction.Commit()) {
    return Failed(ui, db, "Forgetting the file");
  }
  ui.AppendMemoLine("Forgot " + found.log->path + " and its sessions.");
  return 0;
}

int RunForget(Ui& ui, library::Database& db, const std::vector<std::string>& operands) {
  if (operands.size() != 1) return UsageError("library forget needs one ID or FILE");
  // An all-digit operand is always taken as a session ID. That is why the help says to write ./12
  // for a file named 12: the "./" makes Number refuse it.
  const std::optional<int64_t> id = Number(operands[0]);
  if (!id) return ForgetFile(ui, db, operands[0]);
  library::WriteTransaction transaction(db);
  int changed = 0;
  if (!transaction.Began() || !library::ForgetSession(db, *id, changed) || !transaction.Commit()) {
    return Failed(ui, db, "Forgetting the session");
  }
  if (changed == 0) {
    ui.ShowMessage("There is no session " + operands[0] + " in the library.");
    return 1;
  }
  ui.AppendMemoLine("Forgot session " + operands[0] + ".");
  return 0;
}

// A library found damaged on opening was repaired or set aside before the
// check could look at it: that is what the check found, and it fails.
int RunCheck(Ui& ui, library::Database& db, const library::OpenedLibrary& opened) {
  // A notice that the library was moved aside means opening already found damage. The freshly
  // opened library has nothing to check, so the check fails.
  if (!opened.movedAsideNotice.empty()) {
    ui.AppendMemoLine("The check found the library damaged (said above); no file was checked.");
    return 1;
  }
  std::string integrity;
  // SQLite's integrity_check reports "ok" for a sound file; any other text counts as damage.
  if (!db.QueryText("PRAGMA integrity_check", integrity)) return Failed(ui, db, "The check");
  if (integrity != "ok") {
    ui.AppendMemoLine("The library file is damaged; it is repaired the next time it is opened.");
    return 1;
  }
  // Each file the library indexes is compared with the disk. Missing and changed files are listed
  // one per line, and any of them gives exit status 1.
  const library::CheckReport report = library::CheckLibraryFiles(db, ui);
  if (!report.ok) return Failed(ui, db, "The check");
  for (const library::FileProblem& p : report.problems) {
    ui.AppendMemoLine(std::string(p.state == library::FileState::kMissing ? "missing: " : "changed: ") +
                      p.path);
  }
  ui.AppendMemoLine(std::to_string(report.files) + " files checked, " +
                    std::to_string(report.problems.size()) + " missing or changed.");
  return report.problems.empty() ? 0 : 1;
}

// The options each action takes; any other is wrong usage, not ignored.
int RefuseOtherOptions(const std::string& action, const LibraryOptions& o) {
  // Each entry pairs "this option was given to an action that does not take it" with the option's
  // name; the first one found is reported. Because it returns 0 when all is well, the caller's `if
  // (const int wrong = ...)` acts only on a usage error.
  const bool lists = action == "list";
  const bool ranks = action == "best";
  const std::pair<bool, const char*> misplaced[] = {
      {o.from && !lists, "--from"},   {o.to && !lists, "--to"},
      {o.serial && !lists, "--serial"}, {o.year && !ranks, "--year"},
      {o.csv && !lists && !ranks, "--csv"}, {o.kmh && !lists && !ranks, "--kmh"}};
  for (const auto& [wrong, flag] : misplaced) {
    if (wrong) return UsageError("library " + action + " does not take " + flag);
  }
  return 0;
}

}  // namespace

int RunLibrary(Ui& ui, const std::vector<std::string>& operands, const LibraryOptions& options) {
  // The caller must pass at least the action; the rest are that action's operands.
  const std::string& action = operands.at(0);
  const std::vector<std::string> rest(operands.begin() + 1, operands.end());
  const bool known = action == "add" || action == "list" || action == "best" || action == "note" ||
                     action == "leave-out" || action == "forget" || action == "check";
  if (!known) return UsageError("unknown library action '" + action + "'");
  // list, best and check take no operands, so a stray word is refused rather than ignored.
  if ((action == "list" || action == "best" || action == "check") && !rest.empty()) {
    return UsageError("unexpected argument '" + rest[0] + "' for library " + action);
  }
  if (const int wrong = RefuseOtherOptions(action, options)) return wrong;
  library::OpenedLibrary opened;
  if (action == "list" || action == "best") {
    // A quick look: the whole file is checked only when a fault shows.
    const auto run = [&](library::Database& db) {
      return action == "list" ? RunList(db, options) : RunBest(db, options);
    };
    // The first attempt checks only the header. If the run reports damage, the library is closed
    // and opened again with the full check, which repairs it, and the action runs once more.
    // Damage on that second run is reported as a failure.
    if (!Open(ui, options.libraryPath, opened, library::OpenCheck::kHeaderOnly)) {
      return CannotOpen(opened);
    }
    const int status = run(opened.db);
    if (status != kLibraryDamaged) return status;
    // The first handle is closed before the same file is opened again for the full check.
    opened.db.Close();
    if (!Open(ui, options.libraryPath, opened)) return CannotOpen(opened);
    const int again = run(opened.db);
    return again == kLibraryDamaged ? Failed(ui, opened.db, "Reading the library") : again;
  }
  // Every other action opens with the full check straight away.
  if (!Open(ui, options.libraryPath, opened)) return CannotOpen(opened);
  library::Database& db = opened.db;
  if (action == "add") return RunAdd(ui, db, rest);
  if (action == "note") return RunNote(ui, db, rest);
  if (action == "leave-out") return RunLeaveOut(ui, db, rest);
  if (action == "forget") return RunForget(ui, db, rest);
  // check is the only known action left at this point.
  return RunCheck(ui, db, opened);
}

int ClearAfterLibraryCheck(bool quick, const std::string& libraryOption) {
  // The question is asked through the global platform's Ui, not a Ui passed in by the caller.
  return library::ClearAfterLibraryCheck(*platform.ui, quick, libraryOption);
}

void AddDownloadToLibrary(Ui& ui, const std::string& savedFile, const std::string& libraryOption) {
  library::AddDownloadToLibrary(ui, savedFile, libraryOption);
}

}  // namespace zq37::cli
