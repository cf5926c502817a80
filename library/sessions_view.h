// What a Sessions window shows and does with the library, toolkit-free, so
// that the Qt window and the Win32 window say and do the same: the sessions
// and their personal bests, the year filter, the state of each row's file,
// saving a note, forgetting a session, adding a folder, and the analysis of
// one session for its Speeds window.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/speed_results.h"
#include "library/library_queries.h"
#include "library/sqlite_handle.h"
#include "link/ui.h"
#include "logdata/sbp_record.h"

namespace zq37::library {

struct SessionsShown {
  std::vector<SessionRow> rows;                // newest first
  std::map<std::string, int64_t> bestSession;  // kind -> the session holding its best
  std::string error;                           // why reading failed; empty when it did not

  bool IsBest(const std::string& kind, int64_t sessionId) const;
};

// The library's sessions and bests; a failure is said in `error`.
SessionsShown ReadSessions(Database& db);

// The UTC year a session starts in.
int YearOf(int64_t ms);
// The years with sessions, newest first, for the year filter ("All years"
// first, shown by the window).
std::vector<int> SessionYears(const std::vector<SessionRow>& rows);

// "missing" or "changed" when the row's file is not as it was added, else "".
std::string FileState(const SessionRow& row);
// The file column: the path (printable), marked when the file is not as added.
std::string FileCell(const SessionRow& row, const std::string& state);
// Why a file is marked, for its tooltip.
std::string FileStateHint(const std::string& state);

// The line above the table.
std::string SessionsSummaryLine(size_t inLibrary, size_t shown);

// A result as the table shows it: knots or km/h with 3 decimals, km with 2.
bool IsDistanceKind(const std::string& kind);
double ShownValue(const std::string& kind, const ResultWindow& result, bool kmh);
std::string ShownText(const std::string& kind, const ResultWindow& result, bool kmh);
// A column's heading: "2 s (kn)".
std::string ResultHeading(const ResultKind& kind, bool kmh);

// Saves the note (trimmed) of the row; "" when saved (or unchanged), else the
// message to show. The row takes the note only when it was saved.
std::string SaveNote(Database& db, SessionRow& row, const std::string& text);

// The question before forgetting, and the forgetting; "" when done.
std::string ForgetQuestion(const SessionRow& row);
std::string Forget(Database& db, const SessionRow& row);

// Adds the .sbp files of the folder (recursively), the gauge of `ui` moving;
// the message that reports it.
std::string AddFolder(Database& db, const std::string& folder, Ui& ui);

// The analysis of a row's session for its Speeds window.
struct SessionOpening {
  std::optional<analysis::SpeedAnalysis> analysis;  // set when it can be shown
  std::string unreadable;                           // the message when the file cannot be read
  std::string changedQuestion;  // the question when the file holds other records now
  // With the analysis: the session's own records, decoded and as stored
  // (what the stretches the rider leaves out are kept against).
  std::vector<SbpRecord> records;
  std::vector<uint8_t> recordBytes;
};
SessionOpening OpenSession(const SessionRow& row);
// After Yes to the changed question: the file added again; "" or the message.
std::string AddAgain(Database& db, const SessionRow& row);
// The Speeds window's title: "PATH (START)".
std::string SessionTitle(const SessionRow& row);

}  // namespace zq37::library
