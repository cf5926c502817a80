// Prints the serial ports the system lists (one name a line), as the window's
// port drop-down finds them; exits 1 when the list cannot be read.
#include <cstdio>

#include "link/port_list.h"

int main() {
  const auto ports = zq37::ScanPortNames();
  if (!ports) {
    std::fprintf(stderr, "the system's port list cannot be read\n");
    return 1;
  }
  for (const std::string& name : *ports) std::printf("%s\n", name.c_str());
  return 0;
}
