/*
 * Keeps the stretches left out of a session in the left_out table and recomputes the session's
 * results without them. It also finds a session's records in a log file that still holds them
 * unchanged. KeepLeftOut wraps WriteLeftOut in a transaction of its own: WriteLeftOut replaces
 * every stored stretch and then writes the new results. ReadLeftOut returns the stretches sorted
 * by start, then end.
 */
#include "library/left_out_store.h"

#include "library/log_facts.h"
#include "library/session_identity.h"
#include "library/session_summary.h"
#include "logdata/sbp_record.h"
#include "logdata/sbp_sessions.h"

namespace zq37::library {

bool ReadLeftOut(Database& db, int64_t sessionId, std::vector<analysis::LeftOut>& stretches) {
  stretches.clear();
  Statement query(db,
                  "SELECT from_ms, to_ms FROM left_out WHERE session_id = ?1 ORDER BY from_ms, "
                  "to_ms");
  query.Bind(1, sessionId);
  while (query.Step()) stretches.push_back({query.Int(0), query.Int(1)});
  // Done() tells a SQLite error apart from the end of the rows, so a failed read returns false
  // even after some stretches were filled in.
  return query.Done();
}

bool WriteLeftOut(Database& db, int64_t sessionId, const std::vector<analysis::LeftOut>& stretches,
                  const uint8_t* records, uint32_t count, int& changed) {
  changed = 0;
  int64_t known = 0;
  Statement exists(db, "SELECT count(*) FROM session WHERE id = ?1 AND forgotten = 0");
  exists.Bind(1, sessionId);
  if (!exists.Step()) return false;
  known = exists.Int(0);
  // A missing or forgotten session is not a failure: it returns true with changed still 0, so
  // callers can tell it from a SQLite error.
  if (known == 0) return true;
  // All old stretches are deleted first, so an empty list puts every one back.
  Statement clear(db, "DELETE FROM left_out WHERE session_id = ?1");
  clear.Bind(1, sessionId);
  if (!clear.Run()) return false;
  Statement insert(db,
                   "INSERT OR IGNORE INTO left_out(session_id, from_ms, to_ms) "
                   "VALUES(?1, ?2, ?3)");
  for (const analysis::LeftOut& stretch : stretches) {
    insert.Reset();
    insert.Bind(1, sessionId).Bind(2, stretch.fromMs).Bind(3, stretch.toMs);
    if (!insert.Run()) return false;
  }
  // The results come from the records without the new stretches; changed becomes 1 only after they
  // are written.
  if (!WriteResults(db, sessionId, SessionResults(records, count, stretches))) return false;
  changed = 1;
  return true;
}

std::string KeepLeftOut(Database& db, int64_t sessionId,
                        const std::vector<analysis::LeftOut>& stretches,
                        const std::vector<uint8_t>& recordBytes) {
  WriteTransaction transaction(db);
  int changed = 0;
  // The record count drops any trailing bytes short of a whole record.
  if (!transaction.Began() ||
      !WriteLeftOut(db, sessionId, stretches, recordBytes.data(),
                    static_cast<uint32_t>(recordBytes.size() / kSbpRecordSize), changed) ||
      !transaction.Commit() || changed == 0) {
    // changed == 0 with no SQLite error means WriteLeftOut found no such session; any other
    // failure returns SQLite's message.
    return changed == 0 && db.Error().empty() ? "the session is no longer in the library"
                                              : db.Error();
  }
  return "";
}

bool ReadSessionRecords(Database& db, int64_t sessionId, SessionRecords& found,
                        std::string& error) {
  // The files that hold the whole sail, the one added last first.
  Statement query(db,
                  "SELECT l.path, f.piece, s.record_hash, s.record_count FROM session s "
                  "JOIN session_file f ON f.session_id = s.id AND f.records = s.record_count "
                  "JOIN log_file l ON l.id = f.log_id WHERE s.id = ?1 AND s.forgotten = 0 "
                  "ORDER BY l.id DESC");
  query.Bind(1, sessionId);
  std::string tried;
  while (query.Step()) {
    found.path = query.Text(0);
    const auto piece = static_cast<uint32_t>(query.Int(1));
    const std::string hash = query.Text(2);
    const auto count = static_cast<uint32_t>(query.Int(3));
    // found.path and found.image are overwritten on each try, so on false they hold the last file
    // tried.
    found.image = LoadSbpFile(found.path);
    tried = found.path;
    if (found.image.result != kSbpLoadOk) continue;
    const SbpRecords records = FindSbpRecords(found.image.bytes.data(), found.image.byteCount);
    std::vector<uint32_t> starts =
        FindSplitPoints(records.first, records.count, kSessionGapSeconds);
    // With 0 in front, starts[i] is where piece i begins: split points {120, 300} give {0, 120,
    // 300}, so piece 1 is records 120 to 300 and piece 2 runs from 300 to the end.
    starts.insert(starts.begin(), 0);
    // A file that now splits into fewer pieces cannot hold this one.
    if (piece >= starts.size()) continue;
    const uint32_t begin = starts[piece];
    const uint32_t end = piece + 1 < starts.size() ? starts[piece + 1] : records.count;
    const uint8_t* first = records.first + size_t{begin} * kSbpRecordSize;
    // The file may hold other records now than when it was added.
    if (end - begin != count || HashRecords(first, count) != hash) continue;
    found.first = first;
    found.count = count;
    return true;
  }
  // A SQLite error is reported first; no row at all means no such session, and otherwise every
  // file tried failed to load or no longer matched.
  if (!query.Done()) {
    error = db.Error();
  } else if (tried.empty()) {
    error = "there is no session " + std::to_string(sessionId) +
            " in the library (zq37 library list shows their IDs)";
  } else {
    error = tried + " no longer holds session " + std::to_string(sessionId) +
            " as it was added: add the folder that holds it again (zq37 library add)";
  }
  return false;
}

}  // namespace zq37::library
