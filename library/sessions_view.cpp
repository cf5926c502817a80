/*
 * Backs the sessions window: reads the rows and the best session of each result kind from the
 * library, turns rows and results into shown text, and carries out the window's actions (saving a
 * note, forgetting, adding a folder, opening a session or adding its log again). Each action that
 * writes wraps its store call in its own WriteTransaction and returns an empty string on success,
 * or else the message to show. OpenSession reloads the session's log and checks that its first and
 * last fix times still match the row before it hands over the analysis and the piece's raw and
 * decoded records.
 */
#include "library/sessions_view.h"

#include <cstdio>
#include <set>

#include "library/library_add.h"
#include "library/library_open.h"
#include "library/library_store.h"
#include "library/session_csv.h"
#include "library/session_summary.h"
#include "library/utc_text.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_sessions.h"

namespace zq37::library {

namespace {

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // Example: "  a b \n" gives "a b"; text of blanks only gives an empty string.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

bool SessionsShown::IsBest(const std::string& kind, int64_t sessionId) const {
  const auto best = bestSession.find(kind);
  return best != bestSession.end() && best->second == sessionId;
}

SessionsShown ReadSessions(Database& db) {
  SessionsShown shown;
  std::vector<BestRow> best;
  // On failure the error is kept, yet the rows already read still come back and the best map is
  // built from whatever BestResults gave.
  if (!ListSessions(db, {}, shown.rows) || !BestResults(db, std::nullopt, best)) {
    shown.error = "Reading the library failed: " + db.Error();
  }
  // Each kind maps to one session id; should a kind appear twice, the later row wins.
  for (const BestRow& b : best) shown.bestSession[b.kind] = b.sessionId;
  return shown;
}

// The year is the first four characters of the UTC text, so a session counts in its UTC year, not
// the local one.
int YearOf(int64_t ms) { return std::stoi(FormatUtcSeconds(ms).substr(0, 4)); }

std::vector<int> SessionYears(const std::vector<SessionRow>& rows) {
  std::set<int> years;
  for (const SessionRow& s : rows) years.insert(YearOf(s.startMs));
  // Reversing the set gives the years newest first, each once.
  return {years.rbegin(), years.rend()};
}

std::string FileState(const SessionRow& row) {
  FileStamp stamp;
  if (!StampOf(row.path, stamp)) return "missing";
  // Size and modification time are compared with those stored when the file was added: "missing"
  // when it cannot be stamped, "changed" when either differs, empty otherwise.
  if (stamp.size != row.fileSize || stamp.mtimeNs != row.fileMtimeNs) return "changed";
  return "";
}

std::string FileCell(const SessionRow& row, const std::string& state) {
  // The path goes through PrintableText, so control characters in it cannot break the cell.
  return (state.empty() ? "" : "(" + state + ") ") + PrintableText(row.path);
}

std::string FileStateHint(const std::string& state) {
  if (state.empty()) return "";
  return state == "missing" ? "The log file is not there any more."
                            : "The log file changed since it was added.";
}

std::string SessionsSummaryLine(size_t inLibrary, size_t shown) {
  if (inLibrary == 0) {
    return "The library is empty: add a folder of logs with \"Add folder...\"; every log you "
           "download is added too.";
  }
  if (shown == 1) return "1 session; its results are your personal bests.";
  return std::to_string(shown) + " sessions; personal bests are marked.";
}

bool IsDistanceKind(const std::string& kind) { return kind == "distance"; }

double ShownValue(const std::string& kind, const ResultWindow& result, bool kmh) {
  // Distance is shown in km with 2 decimals, speeds in km/h or knots with 3: 12345 m shows as
  // 12.35.
  if (IsDistanceKind(kind)) return result.distance / 1000.0;
  return kmh ? analysis::ToKmh(result.speed) : analysis::ToKnots(result.speed);
}

std::string ShownText(const std::string& kind, const ResultWindow& result, bool kmh) {
  return Fixed(ShownValue(kind, result, kmh), IsDistanceKind(kind) ? 2 : 3);
}

std::string ResultHeading(const ResultKind& kind, bool kmh) {
  const char* unit = IsDistanceKind(kind.kind) ? "km" : kmh ? "km/h" : "kn";
  return std::string(kind.label) + " (" + unit + ")";
}

std::string SaveNote(Database& db, SessionRow& row, const std::string& text) {
  const std::string note = Trimmed(text);
  // Comparison is on the trimmed text, so adding or removing blanks alone writes nothing.
  if (note == row.note) return "";
  WriteTransaction transaction(db);
  int changed = 0;
  // changed counts the rows updated: zero after a successful commit means the id is gone, and the
  // message says so when SQLite reported no error.
  if (!transaction.Began() || !SetSessionNote(db, row.id, note, changed) || !transaction.Commit() ||
      changed == 0) {
    const std::string why =
        changed == 0 && db.Error().empty() ? "the session is no longer in the library" : db.Error();
    return "The note was not saved (" + why + ").";
  }
  // The row in memory takes the note only after the commit succeeded.
  row.note = note;
  return "";
}

std::string ForgetQuestion(const SessionRow& row) {
  return "Forget the session of " + FormatUtcSeconds(row.startMs) +
         "? It leaves the table and the personal bests, and stays forgotten when its log is "
         "added again.";
}

std::string Forget(Database& db, const SessionRow& row) {
  WriteTransaction transaction(db);
  int changed = 0;
  if (!transaction.Began() || !ForgetSession(db, row.id, changed) || !transaction.Commit()) {
    return "The session was not forgotten (" + db.Error() + ").";
  }
  return "";
}

std::string AddFolder(Database& db, const std::string& folder, Ui& ui) {
  std::vector<std::string> missing;
  const std::vector<std::string> files = CollectLogFiles({folder}, missing);
  const AddCounts counts = AddLogFiles(db, files, ui, NowMs());
  std::string said = AddSummaryLine(counts);
  // Only the first error is named, after the line of counts.
  if (counts.failed > 0) said += "\nAdding failed for " + counts.firstError;
  return said;
}

SessionOpening OpenSession(const SessionRow& row) {
  SessionOpening opening;
  const SbpFileImage image = LoadSbpFile(row.path);
  if (image.result != kSbpLoadOk) {
    opening.unreadable = row.path + " cannot be read (" + image.reason +
                         "). If it was moved, add its new folder with \"Add folder...\".";
    return opening;
  }
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  opening.analysis = AnalyseSession(records.first, records.count, row.piece);
  // The file may hold other records now than when it was added: its
  // figures would not be the row's.
  const auto& a = opening.analysis;
  // Matching first and last fix times are the test that the file still holds the row's piece; a
  // mismatch, or a piece no longer there, drops the analysis and asks to add the file again
  // instead.
  if (!a || a->log.samples.empty() || a->log.samples.front().timeMs != row.startMs ||
      a->log.samples.back().timeMs != row.endMs) {
    opening.analysis.reset();
    opening.changedQuestion = row.path +
                              " has changed since it was added to the library, so its figures "
                              "would differ from the row. Add it to the library again?";
    return opening;
  }
  const std::vector<uint32_t> starts =
      FindSplitPoints(records.first, records.count, kSessionGapSeconds);
  // Piece 0 starts at record 0 and piece n at split point n-1, as PieceBounds numbers them; the
  // piece's length is the record count its analysis reports.
  const uint32_t begin = row.piece == 0 ? 0 : starts.at(row.piece - 1);
  const uint32_t end = begin + a->log.recordCount;
  const uint8_t* first = records.first + size_t{begin} * kSbpRecordSize;
  // recordBytes holds the piece's raw records and records their decoded form, index for index.
  opening.recordBytes.assign(first, first + size_t{end - begin} * kSbpRecordSize);
  for (uint32_t i = begin; i < end; ++i) {
    opening.records.push_back(DecodeSbpRecord(records.first + size_t{i} * kSbpRecordSize));
  }
  return opening;
}

std::string AddAgain(Database& db, const SessionRow& row) {
  const AddedFile added = AddLogFile(db, row.path, nullptr, NowMs());
  // Only the failed and unreadable outcomes are reported; every other outcome shows nothing.
  if (added.outcome == AddOutcome::kFailed || added.outcome == AddOutcome::kUnreadable) {
    return "Adding " + row.path + " again failed (" + added.error + ").";
  }
  return "";
}

std::string SessionTitle(const SessionRow& row) {
  return row.path + " (" + FormatUtcSeconds(row.startMs) + ")";
}

}  // namespace zq37::library
