// The stretches a rider left out of a session's results, kept with the
// session as its note is: the session's results are those of its records
// without them, and the log file is never changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/file_speeds.h"
#include "library/sqlite_handle.h"
#include "logdata/sbp_loader.h"

namespace zq37::library {

// In order of their start.
bool ReadLeftOut(Database& db, int64_t sessionId, std::vector<analysis::LeftOut>& stretches);

// The session's stretches become these (none: every one put back) and its
// results are computed again from its records (`count` of them, as its
// piece holds them). changed == 0 when there is no such session (a
// forgotten one counts as none). Runs inside the caller's WriteTransaction.
bool WriteLeftOut(Database& db, int64_t sessionId, const std::vector<analysis::LeftOut>& stretches,
                  const uint8_t* records, uint32_t count, int& changed);

// What a Speeds window opened on a library session does whenever the rider
// leaves a stretch out or puts one back: the session's stretches become
// these, in a transaction of their own, its results computed again from
// its records (as stored: SessionOpening::recordBytes). "" when kept, else
// why not, to be shown with the change undone.
std::string KeepLeftOut(Database& db, int64_t sessionId,
                        const std::vector<analysis::LeftOut>& stretches,
                        const std::vector<uint8_t>& recordBytes);

// A session's records, read from a file that holds all of it.
struct SessionRecords {
  std::string path;
  SbpFileImage image;
  const uint8_t* first = nullptr;  // into image.bytes
  uint32_t count = 0;
};
// False with `error` saying why (no such session, its file gone or changed,
// SQLite's failure) and what to do.
bool ReadSessionRecords(Database& db, int64_t sessionId, SessionRecords& found, std::string& error);

}  // namespace zq37::library
