// `zq37 library check`: the files the library names that are missing, or
// whose records are no longer those that were added.
#pragma once

#include <string>
#include <vector>

#include "library/sqlite_handle.h"
#include "link/ui.h"

namespace zq37::library {

enum class FileState {
  kMissing,
  kChanged,  // other records than were added
};

struct FileProblem {
  FileState state;
  std::string path;
};

struct CheckReport {
  bool ok = true;  // false when SQLite failed
  size_t files = 0;
  std::vector<FileProblem> problems;
};

// Whether the file at path holds exactly these records (read and hashed).
bool FileStillHolds(const std::string& path, const std::string& recordHash,
                    uint32_t recordCount);

// A file whose size or time changed is read again; only other records count
// as a change (a copy that kept its contents does not). The gauge moves one
// step per file.
CheckReport CheckLibraryFiles(Database& db, Ui& ui);

}  // namespace zq37::library
