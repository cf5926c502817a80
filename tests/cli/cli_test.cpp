// The zq37 program as a user runs it: its output, its error texts and its
// exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct CliRun {
  int status = -1;
  std::string out;  // standard output and standard error, in order
};

CliRun Zq37(const std::string& args) {
  CliRun run;
  const std::string command = std::string(ZQ37_PROGRAM) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.out += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Zq37Cli, IdentifiesTheBuiltInSimulatedWatch) {
  const CliRun run = Zq37("identify --simulate");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "Device in MTN mode.\n"
            "Detecting device...\n"
            "Device sync OK.\n"
            "FW:V1.4Z0104O \n"
            "Log points:1234,Max points:131072,Dev sno:12345,User:kim\n"
            "Device disconnected.\n");
}

TEST(Zq37Cli, ExitStatusTellsFailureFromWrongUsage) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  for (const Case& c : {Case{"identify --port /nonexistent/tty", 1, "No such device"},
                        Case{"identify", 2, "give --port PATH"},
                        Case{"frobnicate", 2, "unknown command"},
                        Case{"identify --simulate --port /dev/null", 2, "not both"},
                        Case{"--version", 0, "ZQ37 UTIL V1.4Z0104O"}}) {
    const CliRun run = Zq37(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
  }
}

}  // namespace
