// Outside programs run from an argument vector: their status and words come
// back, a program that cannot start or overruns is told apart, and the
// caller keeps control while waiting.
#include "link/program_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zq37 {
namespace {

TEST(SplitCommandWords, BlanksSeparateQuotesGroup) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  for (const Case& c : {
           Case{"a  b\tc ", {"a", "b", "c"}},
           Case{"-f  \"my run.nmea\"  ", {"-f", "my run.nmea"}},
           Case{"title=\"ZQ37LOG#%c\" x", {"title=ZQ37LOG#%c", "x"}},
           Case{"\"\" a", {"", "a"}},  // quotes alone make an empty word
           Case{"\"unclosed quote", {"unclosed quote"}},
           Case{"", {}},
       }) {
    EXPECT_EQ(SplitCommandWords(c.text), c.words) << c.text;
  }
}

ProgramResult Shell(const std::string& script, uint32_t limitMs = 10000) {
  ProgramRun run;
  run.arguments = {"sh", "-c", script};
  run.timeLimitMs = limitMs;
  return RunProgram(run);
}

TEST(RunProgram, StatusAndWordsComeBack) {
  ProgramResult result = Shell("echo out; echo err >&2; exit 3");
  EXPECT_EQ(result.outcome, ProgramResult::Outcome::kExited);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.output, "out\nerr\n");
  EXPECT_FALSE(result.Succeeded());

  EXPECT_TRUE(Shell("exit 0").Succeeded());
  result = Shell("kill -9 $$");
  EXPECT_EQ(result.outcome, ProgramResult::Outcome::kKilled);
  EXPECT_EQ(result.signal, 9);

  // Only the first bytes of a talkative program are kept.
  result = Shell("head -c 100000 /dev/zero");
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.output.size(), kMaxProgramOutput);
}

TEST(RunProgram, ArgumentsEnvironmentAndFolderReachTheProgram) {
  ProgramRun run;
  run.arguments = {"sh", "-c", "printf '%s|' \"$0\" \"$1\" \"$TZ\" \"$(pwd)\"", "a b\"; $(x)",
                   "`y`"};
  run.environment = {{"TZ", "UTC"}};
  run.workingDirectory = "/tmp";
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.output, "a b\"; $(x)|`y`|UTC|/tmp|");
}

TEST(RunProgram, MissingProgramAndOverrun) {
  ProgramRun run;
  run.arguments = {"zq37-no-such-program"};
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.outcome, ProgramResult::Outcome::kCannotStart);
  EXPECT_EQ(result.startError, "No such file or directory");

  int calls = 0;
  run.arguments = {"sleep", "30"};
  run.timeLimitMs = 200;
  run.whileWaiting = [&calls] { ++calls; };
  result = RunProgram(run);
  EXPECT_EQ(result.outcome, ProgramResult::Outcome::kTimedOut);
  EXPECT_GT(calls, 2);  // the caller was served while it waited
}

}  // namespace
}  // namespace zq37
