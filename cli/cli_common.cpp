#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/commands.h"

namespace zq37::cli {

int UsageError(const std::string& what) {
  std::fprintf(stderr, "zq37: %s\nTry 'zq37 --help'.\n", what.c_str());
  return 2;
}

std::string CurrentDirectory() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string(".") : here.string();
}

}  // namespace zq37::cli
