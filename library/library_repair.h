// Repairing a damaged library before giving up on it. What only the user
// wrote (notes, forgotten marks) and which files are known must survive a
// damaged page:
// 1. when only the indexes are damaged, they are rebuilt in place (REINDEX)
//    and the file passes SQLite's full integrity check again;
// 2. otherwise every row that can still be read (files, sessions with their
//    notes, ids and forgotten marks, their links and results) is copied into
//    a new library, the damaged file is moved aside as
//    "<name>.damaged-<UTC time>", and the new one takes its name. Results
//    are computed again from the files the next time the library is opened.
#pragma once

#include <cstdint>
#include <string>

namespace zq37::library {

struct RepairReport {
  bool repaired = false;  // the library at its path is usable again
  // One line for the user, in words of the library (never SQLite's own):
  // what was done, kept and lost. When !repaired, why not.
  std::string line;
};

// The library at path is closed by the caller. aside names the damaged copy.
RepairReport RepairLibrary(const std::string& path, const std::string& aside);

// Moves the file and its write-ahead log aside; the shared-memory index
// belongs to no file once they are gone. error says why not.
bool MoveAside(const std::string& path, const std::string& aside, std::string& error);

}  // namespace zq37::library
