#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/commands.h"

namespace zq37::cli {

namespace {
// The command whose help a usage error points to; empty before one is known.
std::string& UsageCommand() {
  static std::string name;
  return name;
}
}  // namespace

void SetUsageCommand(const std::string& name) { UsageCommand() = name; }

int UsageError(const std::string& what) {
  const std::string help =
      UsageCommand().empty() ? "zq37 --help" : "zq37 " + UsageCommand() + " --help";
  std::fprintf(stderr, "zq37: %s\nTry '%s'.\n", what.c_str(), help.c_str());
  return 2;
}

std::string CurrentDirectory() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string(".") : here.string();
}

}  // namespace zq37::cli
