// A session is one sail, known by its content, never by the file it came in:
// the watch's serial number, its first record and a hash of its records.
//
// A watch's log is usually downloaded again before it is cleared, so a later
// file holds an earlier one's sessions, whole or grown; the pieces of
// `zq37 convert --split` and a kept .partial hold them too. So:
// - a piece whose records another session holds whole is that sail;
// - a piece that begins with all of a session's records and goes on extends
//   it: the session takes the longer records and their results, and keeps
//   its id, note and forgotten mark;
// - a forgotten sail stays forgotten whichever file brings it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/session_summary.h"
#include "library/sqlite_handle.h"

namespace zq37::library {

struct SessionContent {
  std::optional<int64_t> serialNumber;  // the watch's, from the file's header
  std::vector<uint8_t> firstRecord;     // 32 bytes
  uint32_t recordCount = 0;
  std::string recordHash;  // HashRecords over the session's records
};

SessionContent ContentOf(const uint8_t* logRecords, const SessionSummary& piece,
                         std::optional<int64_t> serialNumber);

struct LinkOptions {
  // The log comes from a library of the first schema: a piece that has no
  // session there was forgotten by the user.
  bool piecesWithoutSessionWereForgotten = false;
};

// Links every piece of the log (its sessions, records and the watch's
// serial) to the sail it holds, adding the sails the library does not
// know. newSessions counts those added (not forgotten). False when SQLite
// failed. Runs inside the caller's WriteTransaction.
bool LinkSessions(Database& db, int64_t logId, const uint8_t* logRecords,
                  std::optional<int64_t> serialNumber, const std::vector<SessionSummary>& pieces,
                  const LinkOptions& options, uint32_t& newSessions);

// The session's results become these (inside the caller's transaction).
bool WriteResults(Database& db, int64_t sessionId, const std::vector<StoredResult>& results);

}  // namespace zq37::library
