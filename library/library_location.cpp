/*
 * Chooses the library file's path: an explicit option first, then ZQ37_LIBRARY, then a per-user
 * data folder. The environment is passed in as a struct, so ChooseLibraryPath works on any values,
 * and LibraryPath fills that struct from the process. On Windows the variables are read in UTF-16
 * and converted to UTF-8 before the same choice is made.
 */
#include "library/library_location.h"

#include <cstdlib>
#include <filesystem>

#include "link/utf8_path.h"
#ifdef _WIN32
#include "link/win32_text.h"
#endif

namespace zq37::library {

namespace fs = std::filesystem;

namespace {

// Null and empty both count as unset.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// `base`/`folder`/library.sqlite3 when base is an absolute path, else "".
std::string Beneath(const char* base, const fs::path& folder) {
  if (!Set(base) || !PathFromUtf8(base).is_absolute()) return {};
  // The path is joined as fs::path so the separators suit the platform, then returned as UTF-8
  // bytes; base /home/a with folder zq37 gives /home/a/zq37/library.sqlite3.
  const std::u8string path = (PathFromUtf8(base) / folder / kLibraryFileName).u8string();
  return std::string(path.begin(), path.end());
}

#ifdef _WIN32
// A variable read in UTF-16, as Windows keeps it, and given as UTF-8.
struct Variable {
  explicit Variable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    if (value != nullptr) {
      text = Utf8FromUtf16(value);
      set = true;
    }
  }
  const char* Get() const { return set ? text.c_str() : nullptr; }
  std::string text;
  bool set = false;
};
#endif

}  // namespace

std::string ChooseLibraryPath(const std::string& option, const LibraryEnvironment& environment) {
  // The option and ZQ37_LIBRARY are returned as given, even when relative; only the bases of the
  // usual place must be absolute.
  if (!option.empty()) return option;
  if (Set(environment.zq37Library)) return environment.zq37Library;
#ifdef _WIN32
  return Beneath(environment.localAppData, "ZQ37");
#else
  std::string path = Beneath(environment.xdgDataHome, "zq37");
  // The HOME fallback is used only when XDG_DATA_HOME is unset, empty or relative.
  if (path.empty()) path = Beneath(environment.home, fs::path(".local") / "share" / "zq37");
  return path;
#endif
}

std::string LibraryPath(const std::string& option) {
#ifdef _WIN32
  const Variable library(L"ZQ37_LIBRARY"), localAppData(L"LOCALAPPDATA");
  return ChooseLibraryPath(option, {library.Get(), nullptr, nullptr, localAppData.Get()});
#else
  return ChooseLibraryPath(option, {std::getenv("ZQ37_LIBRARY"), std::getenv("XDG_DATA_HOME"),
                                    std::getenv("HOME"), nullptr});
#endif
}

const char* LibraryPlaceHint() {
#ifdef _WIN32
  return "set LOCALAPPDATA or ZQ37_LIBRARY";
#else
  return "set HOME or XDG_DATA_HOME";
#endif
}

}  // namespace zq37::library
