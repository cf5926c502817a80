// Where the library file lives: --library PATH, else $ZQ37_LIBRARY, else
// the usual place: $XDG_DATA_HOME/zq37/library.sqlite3, else
// ~/.local/share/zq37/library.sqlite3; on Windows
// %LOCALAPPDATA%\ZQ37\library.sqlite3.
#pragma once

#include <string>

namespace zq37::library {

inline constexpr const char* kLibraryFileName = "library.sqlite3";

// The environment's values, as UTF-8 (null: unset).
struct LibraryEnvironment {
  const char* zq37Library = nullptr;   // ZQ37_LIBRARY
  const char* xdgDataHome = nullptr;   // XDG_DATA_HOME
  const char* home = nullptr;          // HOME
  const char* localAppData = nullptr;  // LOCALAPPDATA, read on Windows only
};

// Empty when nothing names a place (no option, no variable, no home).
// Empty variables count as unset, and so does a relative XDG_DATA_HOME or
// LOCALAPPDATA: a library beside whatever folder the program was started in
// would be a different one each time.
std::string ChooseLibraryPath(const std::string& option, const LibraryEnvironment& environment);

// The same, from this process's environment.
std::string LibraryPath(const std::string& option);

// What to set when LibraryPath finds no place, for the user's message.
const char* LibraryPlaceHint();

}  // namespace zq37::library
