// Outside programs on Windows: a stand-in program of ours (argv_echo.exe)
// must get every argument whole, whatever blanks, quotes, backslashes or
// cmd.exe's special characters it holds; be found on PATH and only there;
// give back its status and words; and be stopped at the time limit.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "link/program_run.h"
#include "link/win32_text.h"

namespace zq37 {
namespace {

namespace fs = std::filesystem;

std::wstring Variable(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  std::wstring value(n, L'\0');
  if (n > 0) value.resize(GetEnvironmentVariableW(name, value.data(), n));
  return value;
}

class RunProgramOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("zq37-run-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder_);
    // The program's own path has a blank, a quote-free '&' and brackets in it.
    fs::create_directories(folder_ / "bin & (x)");
    echo_ = folder_ / "bin & (x)" / "echo prog.exe";
    fs::copy_file(fs::absolute(ZQ37_ARGV_ECHO), echo_);
    savedPath_ = Variable(L"PATH");
    savedFolder_ = fs::current_path();
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"PATH", savedPath_.c_str());
    fs::current_path(savedFolder_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  ProgramRun Echo(std::vector<std::string> arguments) const {
    ProgramRun run;
    run.arguments = {echo_.string()};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.workingDirectory = folder_.string();
    run.timeLimitMs = 20000;
    return run;
  }

  std::vector<std::string> EchoedArguments() const {
    std::ifstream in(folder_ / "argv.bin", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> words;
    std::string word;
    while (std::getline(bytes, word, '\0')) words.push_back(word);
    return words;
  }

  fs::path folder_;
  fs::path echo_;
  std::wstring savedPath_;
  fs::path savedFolder_;
};

TEST_F(RunProgramOnWindows, EveryArgumentArrivesWhole) {
  const std::vector<std::string> arguments = {
      "plain",       "",           "a b",         "a\"b",          "a\\\"b",
      "ends\\",      "C:\\my dir\\", "a&b|c^d<e>f", "%PATH% & exit", "\"\"",
      "tab\there",   "\\\\server\\share\\", "B\xC3\xA4" "ck \xE5\x8C\x97.gpx",
  };
  ProgramRun run = Echo(arguments);
  run.environment = {{"ZQ37_ECHO_FILE", "argv.bin"}};
  const ProgramResult result = RunProgram(run);
  // 90: the runtime and CommandLineToArgvW split the line differently.
  EXPECT_TRUE(result.Succeeded()) << result.startError << result.exitStatus;
  EXPECT_EQ(EchoedArguments(), arguments);
}

TEST_F(RunProgramOnWindows, StatusOutputAndEnvironmentComeBack) {
  ProgramRun run = Echo({});
  // Names compare without case: ours is replaced, not passed twice.
  SetEnvironmentVariableW(L"ZQ37_ECHO_OUT", L"ours");
  run.environment = {{"zq37_echo_out", "out\n"}, {"ZQ37_ECHO_ERR", "err\n"}, {"ZQ37_ECHO_EXIT", "3"}};
  ProgramResult result = RunProgram(run);
  SetEnvironmentVariableW(L"ZQ37_ECHO_OUT", nullptr);
  EXPECT_EQ(result.outcome, ProgramResult::Outcome::kExited);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.output, "out\nerr\n");

  // A talkative program is not held up by a full pipe; its first bytes are kept.
  run.environment = {{"ZQ37_ECHO_OUT", "0123456789"}, {"ZQ37_ECHO_REPEAT", "20000"}};
  result = RunProgram(run);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.output.size(), kMaxProgramOutput);
}

TEST_F(RunProgramOnWindows, FoundOnPathOnlyAndNeverABatchFile) {
  fs::copy_file(echo_, folder_ / "conv.exe");  // in the current folder only
  std::ofstream(folder_ / "bin & (x)" / "helper.cmd") << "@echo ran> ran.txt\r\n";
  SetEnvironmentVariableW(L"PATH", (L"relative;" + (folder_ / "bin & (x)").wstring()).c_str());
  fs::current_path(folder_);
  struct Case {
    std::string program;
    bool runs;
  };
  for (const Case& c : {
           Case{"echo prog", true},
           Case{"conv", false},
           Case{"helper", false},
           Case{"helper.cmd", false},
           Case{(folder_ / "bin & (x)" / "helper.cmd").string(), false},
           Case{"zq37-no-such-program", false},
       }) {
    ProgramRun run;
    run.arguments = {c.program, "x & echo ran> ran.txt"};
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.Succeeded(), c.runs) << c.program << ": " << result.startError;
    if (!c.runs) {
      EXPECT_EQ(result.outcome, ProgramResult::Outcome::kCannotStart) << c.program;
    }
  }
  EXPECT_FALSE(fs::exists(folder_ / "ran.txt"));
}

TEST_F(RunProgramOnWindows, StoppedAtTheTimeLimit) {
  ProgramRun run = Echo({});
  run.environment = {{"ZQ37_ECHO_SLEEP_MS", "30000"}};
  run.timeLimitMs = 300;
  int calls = 0;
  run.whileWaiting = [&calls] { ++calls; };
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.outcome, ProgramResult::Outcome::kTimedOut);
  EXPECT_GT(calls, 2);  // the caller was served while it waited
  // (RunProgram returns only once the program has ended.)
}

}  // namespace
}  // namespace zq37
