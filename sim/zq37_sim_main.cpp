// zq37-sim: a simulated watch on a pseudo-terminal, for trying the utility
// and for tests that go through the real serial code.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "device/version.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"

namespace {

// Serves a simulated watch on a pseudo-terminal: parses the options, starts the server, prints the
// terminal's path on stdout, then serves until SIGINT or SIGTERM asks it to stop or a fault
// unplugs the watch. The pointer lets the signal handler reach the server while Run is serving.
zq37::sim::PtyWatchServer* serving = nullptr;

extern "C" void OnSignal(int) {
  if (serving) serving->RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zq37::sim;
  SimOptions options = DefaultSimOptions();
  // Options come from the arguments after the program name; any parse error ends with status 2.
  const std::string error = ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!error.empty()) {
    std::fprintf(stderr, "zq37-sim: %s\nTry 'zq37-sim --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(SimUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s%s\n", zq37::kTitlePrefix, zq37::kUtilityVersion);
    return 0;
  }

  PtyWatchServer server(options.config);
  const std::string path = server.Start(options.linkPath);
  if (path.empty()) {
    std::fprintf(stderr, "zq37-sim: %s\n", server.Error().c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  // Flushing hands the path to a reader on a pipe before Run blocks.
  std::fflush(stdout);

  serving = &server;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const ServeEnd end = server.Run();
  // Cleared before Stop, so a signal arriving after Run returns no longer calls RequestStop.
  serving = nullptr;
  server.Stop();
  switch (end) {
    case ServeEnd::Stopped:
      return 0;
    // Unplugging is a fault the user asked for, so it still exits with 0.
    case ServeEnd::Vanished:
      std::fprintf(stderr,
                   "zq37-sim: the watch was unplugged (--vanish-after, --unplug-mid-answer)\n");
      return 0;
    case ServeEnd::Failed:
      break;
  }
  std::fprintf(stderr, "zq37-sim: %s\n", server.Error().c_str());
  return 1;
}
