#include "library/library_location.h"

#include <cstdlib>
#include <filesystem>

namespace zq37::library {

namespace {
bool Set(const char* value) { return value != nullptr && *value != '\0'; }
}  // namespace

std::string ChooseLibraryPath(const std::string& option, const LibraryEnvironment& environment) {
  namespace fs = std::filesystem;
  if (!option.empty()) return option;
  if (Set(environment.zq37Library)) return environment.zq37Library;
  if (Set(environment.xdgDataHome) && fs::path(environment.xdgDataHome).is_absolute()) {
    return (fs::path(environment.xdgDataHome) / "zq37" / kLibraryFileName).string();
  }
  if (Set(environment.home)) {
    return (fs::path(environment.home) / ".local" / "share" / "zq37" / kLibraryFileName).string();
  }
  return {};
}

std::string LibraryPath(const std::string& option) {
  return ChooseLibraryPath(option, {std::getenv("ZQ37_LIBRARY"), std::getenv("XDG_DATA_HOME"),
                                    std::getenv("HOME")});
}

}  // namespace zq37::library
