#include <unistd.h>

#include <cstdio>

#include "cli/commands.h"

namespace zq37::cli {

int UsageError(const std::string& what) {
  std::fprintf(stderr, "zq37: %s\nTry 'zq37 --help'.\n", what.c_str());
  return 2;
}

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
}

}  // namespace zq37::cli
