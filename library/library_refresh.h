// Results stored under older result rules are computed again, once: when
// the library was last brought up to an older version of the rules (or
// comes from the first schema, whose sessions are not yet known by their
// content), every known file is read again. Notes, forgotten marks and ids
// stay. A file that is missing keeps its results until it is added again.
#pragma once

#include <cstdint>
#include <string>

#include "library/sqlite_handle.h"

namespace zq37::library {

// notice is the one line that says what was done, empty when nothing was
// to do. False when SQLite failed (the Database says why).
bool BringResultsUpToDate(Database& db, int64_t nowMs, std::string& notice);

}  // namespace zq37::library
