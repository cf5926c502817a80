// Where the library file lives: --library PATH, else $ZQ37_LIBRARY, else
// $XDG_DATA_HOME/zq37/library.sqlite3, else ~/.local/share/zq37/library.sqlite3.
#pragma once

#include <string>

namespace zq37::library {

inline constexpr const char* kLibraryFileName = "library.sqlite3";

struct LibraryEnvironment {
  const char* zq37Library = nullptr;  // ZQ37_LIBRARY
  const char* xdgDataHome = nullptr;  // XDG_DATA_HOME
  const char* home = nullptr;         // HOME
};

// Empty when nothing names a place (no option, no variable, no home).
// Empty variables count as unset, and so does a relative XDG_DATA_HOME, as
// the XDG base directory rules ask.
std::string ChooseLibraryPath(const std::string& option, const LibraryEnvironment& environment);

// The same, from this process's environment.
std::string LibraryPath(const std::string& option);

}  // namespace zq37::library
