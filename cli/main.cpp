// zq37: the utility's jobs for scripts and terminals.
//
//   zq37 COMMAND [--port PATH | --simulate] [--yes]
//
// Standard output carries the lines the window writes to its log; message
// box texts go to standard error. Exit status: 0 done, 1 failed, 2 wrong usage.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/watch_session.h"

namespace {

constexpr const char* kVersionText = "ZQ37 UTIL V1.4Z0104O";

struct Command {
  const char* name;
  const char* summary;
  bool talksToWatch;
  std::function<int(zq37::Ui&)> run;
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"identify", "connect, show the watch's firmware, log points, serial number and user",
       true, zq37::cli::RunIdentify},
  };
  return commands;
}

void PrintUsage(FILE* to) {
  std::fprintf(to,
               "Usage: zq37 COMMAND [OPTIONS]\n"
               "       zq37 COMMAND --help | zq37 --help | zq37 --version\n\n"
               "Commands:\n");
  for (const Command& c : Commands()) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(to,
               "\nOptions of commands that talk to the watch:\n"
               "  --port PATH   the watch's serial port, e.g. /dev/ttyACM0\n"
               "  --simulate    start a simulated watch on a pseudo-terminal and use it\n"
               "  --yes         answer Yes to every question (otherwise asked at a\n"
               "                terminal, and No when there is none)\n");
}

void PrintCommandUsage(const Command& c) {
  std::printf("Usage: zq37 %s (--port PATH | --simulate) [--yes]\n\n%s\n", c.name, c.summary);
}

int UsageError(const std::string& what) {
  std::fprintf(stderr, "zq37: %s\nTry 'zq37 --help'.\n", what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("%s\n", kVersionText);
    return 0;
  }

  const Command* command = nullptr;
  for (const Command& c : Commands()) {
    if (args[0] == c.name) command = &c;
  }
  if (command == nullptr) return UsageError("unknown command '" + args[0] + "'");

  std::string port;
  bool simulate = false;
  bool yes = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      PrintCommandUsage(*command);
      return 0;
    } else if (a == "--port") {
      if (i + 1 >= args.size()) return UsageError("--port needs a path");
      port = args[++i];
    } else if (a.rfind("--port=", 0) == 0) {
      port = a.substr(std::strlen("--port="));
    } else if (a == "--simulate") {
      simulate = true;
    } else if (a == "--yes" || a == "-y") {
      yes = true;
    } else {
      return UsageError("unknown option '" + a + "' for " + command->name);
    }
  }
  if (simulate && !port.empty()) return UsageError("give --port or --simulate, not both");
  if (command->talksToWatch && !simulate && port.empty()) {
    return UsageError("which watch? give --port PATH (e.g. /dev/ttyACM0) or --simulate");
  }

  zq37::cli::CliUi ui(yes);
  zq37::cli::WatchSession session(ui, port, simulate);
  if (command->talksToWatch && !session.Open()) {
    ui.ShowMessage(session.Error());
    return 1;
  }
  return command->run(ui);
}
