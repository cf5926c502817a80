// zq37 download when it cannot end with the file in its place: a signal in
// the middle of the transfer (a real zq37 against zq37-sim on a pty, at a
// real watch's pace), during the connect or at the question whether to
// overwrite, and a target that cannot be made, refused before the watch is
// woken.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "logdata/sbp_header.h"
#include "sim/sim_process.h"
#include "sim/watch_memory.h"
#include "sim/watch_model.h"
#include "tests/cli/zq37_in_own_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// zq37 started in the background, its output in a file beside `folder`.
struct BackgroundZq37 {
  BackgroundZq37(const std::vector<std::string>& args, const fs::path& output) {
    pid = fork();
    if (pid == 0) {
      setenv("XDG_CONFIG_HOME", zq37::test::TestConfigHome().c_str(), 1);
      FILE* out = std::fopen(output.c_str(), "w");
      if (out == nullptr) _exit(127);
      dup2(fileno(out), STDOUT_FILENO);
      dup2(fileno(out), STDERR_FILENO);
      std::vector<char*> argv = {const_cast<char*>(ZQ37_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ZQ37_PROGRAM, argv.data());
      _exit(127);
    }
  }
  // The exit status, or -1 when zq37 did not exit by itself.
  int Wait() {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid = -1;
};

class Zq37DownloadStop : public zq37::test::Zq37InOwnFolder {};

TEST_F(Zq37DownloadStop, ASignalEndsTheTransferAtABlockAndKeepsWhatArrived) {
  struct Case {
    int signal;
    int status;
    const char* line;
  };
  const zq37::sim::WatchConfig demo = zq37::sim::DemoWatchConfig();
  constexpr uint32_t kPoints = 100000;  // about 70 s at the watch's pace: it never ends by itself
  zq37::sim::WatchMemory memory(zq37::sim::LogLayout{demo.seed, kPoints, demo.logAreaAddress,
                                                     demo.logAreaSize, demo.wrappedLog, {}});
  const Bytes records = memory.LoggedRecords();
  std::array<uint8_t, zq37::kSbpHeaderSize> header;
  zq37::BuildSbpHeader(
      {demo.userName, static_cast<int32_t>(demo.serialNumber), 1, demo.firmwareVersion}, header);

  for (const Case& c : {Case{SIGINT, 130, "Download stopped by Ctrl-C (SIGINT)."},
                        Case{SIGTERM, 143, "Download stopped by SIGTERM."},
                        Case{SIGHUP, 129, "Download stopped: the terminal closed (SIGHUP)."}}) {
    SCOPED_TRACE(c.line);
    const fs::path target = folder_ / "out" / "log.sbp";
    fs::remove_all(target.parent_path());
    fs::create_directories(target.parent_path());
    zq37::sim::SimProcess watch(ZQ37_SIM_PROGRAM,
                                {"--bps", "46080", "--points", std::to_string(kPoints)});
    ASSERT_FALSE(watch.Path().empty());
    BackgroundZq37 zq37({"download", "--port", watch.Path(), "-o", target.string()},
                        folder_ / "output.txt");
    ASSERT_GT(zq37.pid, 0);

    // Wait (with a bound) until two blocks are in the file being written.
    bool midway = false;
    for (int i = 0; i < 600 && !midway; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const auto& entry : fs::directory_iterator(target.parent_path())) {
        std::error_code ignored;
        midway = midway || fs::file_size(entry.path(), ignored) > 64 + 2 * 8192;
      }
    }
    ASSERT_TRUE(midway) << "the download never got going";
    kill(zq37.pid, c.signal);
    EXPECT_EQ(zq37.Wait(), c.status);

    // Only the partial file: no temporary one, nothing under the name.
    EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"log.sbp.partial"});
    const Bytes kept = ReadFile(target.string() + ".partial");
    ASSERT_GT(kept.size(), 64u);
    const size_t logBytes = kept.size() - 64;
    EXPECT_EQ(logBytes % 8192, 0u) << "the transfer stopped inside a block";
    EXPECT_TRUE(std::equal(header.begin(), header.end(), kept.begin()));
    EXPECT_TRUE(std::equal(kept.begin() + 64, kept.end(), records.begin()));

    std::ifstream in(folder_ / "output.txt");
    const std::string out{std::istreambuf_iterator<char>(in), {}};
    const std::string expected = std::string(c.line) + "\n" + target.string() + ".partial keeps " +
                                 std::to_string(logBytes) + " log bytes (" +
                                 std::to_string(logBytes / 32) +
                                 " points) after the 64-byte header.\nDevice disconnected.\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
  }
}

// zq37 with a pseudo-terminal of its own as its terminal.
struct Zq37OnTerminal {
  explicit Zq37OnTerminal(const std::vector<std::string>& args) {
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      setenv("XDG_CONFIG_HOME", zq37::test::TestConfigHome().c_str(), 1);
      std::vector<char*> argv = {const_cast<char*>(ZQ37_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ZQ37_PROGRAM, argv.data());
      _exit(127);
    }
  }
  ~Zq37OnTerminal() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
  // Reads what zq37 writes until `text` shows (true) or 10 s have passed.
  bool ReadUntil(const std::string& text) {
    for (int i = 0; i < 200 && seen.find(text) == std::string::npos; ++i) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<size_t>(n));
    }
    return seen.find(text) != std::string::npos;
  }
  // The exit status, or -1 when zq37 has not ended by itself within 5 s.
  int WaitBriefly() {
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  int master = -1;
  pid_t pid = -1;
  std::string seen;
};

TEST_F(Zq37DownloadStop, CtrlCOrAClosedTerminalAtTheOverwriteQuestionEndsAtOnce) {
  struct Case {
    const char* what;
    bool closeTerminal;  // else Ctrl-C
    int status;
  };
  for (const Case& c : {Case{"Ctrl-C", false, 130}, Case{"the terminal closed", true, 129}}) {
    SCOPED_TRACE(c.what);
    const fs::path target = folder_ / "log.sbp";
    std::ofstream(target) << "the older log";
    zq37::sim::SimProcess watch(ZQ37_SIM_PROGRAM, {"--points", "312"});
    ASSERT_FALSE(watch.Path().empty());
    Zq37OnTerminal zq37({"download", "--port", watch.Path(), "-o", target.string()});
    ASSERT_GT(zq37.pid, 0);
    ASSERT_TRUE(zq37.ReadUntil("Overwrite? [y/N]")) << zq37.seen;
    if (c.closeTerminal) {
      close(zq37.master);
      zq37.master = -1;
    } else {
      ASSERT_EQ(write(zq37.master, "\x03", 1), 1);  // Ctrl-C typed at the terminal
    }
    EXPECT_EQ(zq37.WaitBriefly(), c.status) << zq37.seen;
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"log.sbp"});
    const Bytes kept = ReadFile(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the older log");
  }
}

TEST_F(Zq37DownloadStop, CtrlCWhileTheConnectWaitsForAStalledWatchEndsItAndSaysSo) {
  // Silent after the firmware's version: the connect waits in vain for the
  // settings, for seconds, unless Ctrl-C cuts the wait short.
  zq37::sim::SimProcess watch(ZQ37_SIM_PROGRAM, {"--stall-after", "3"});
  ASSERT_FALSE(watch.Path().empty());
  Zq37OnTerminal zq37({"download", "--port", watch.Path(), "-o", (folder_ / "log.sbp").string()});
  ASSERT_GT(zq37.pid, 0);
  ASSERT_TRUE(zq37.ReadUntil("FW:")) << zq37.seen;
  ASSERT_EQ(write(zq37.master, "\x03", 1), 1);
  EXPECT_TRUE(zq37.ReadUntil("Connect stopped by Ctrl-C (SIGINT).")) << zq37.seen;
  EXPECT_EQ(zq37.WaitBriefly(), 130) << zq37.seen;
  EXPECT_EQ(zq37.seen.find("failed"), std::string::npos) << zq37.seen;
  EXPECT_EQ(zq37.seen.find("Failed"), std::string::npos) << zq37.seen;
  EXPECT_TRUE(Names(folder_).empty());
}

TEST_F(Zq37DownloadStop, ATargetThatCannotBeMadeIsRefusedBeforeTheWatchIsWoken) {
  fs::create_directories(folder_ / "taken.sbp");
  struct Case {
    fs::path target;
    std::string why;
  };
  for (const Case& c : {Case{folder_ / "missing" / "x.sbp",
                             "there is no folder " + (folder_ / "missing").string()},
                        Case{folder_ / "taken.sbp", "there is a folder of that name"},
                        // A folder of the system's that makes no files.
                        Case{"/proc/x.sbp", "the folder /proc exists but cannot be written"}}) {
    // A port that is not there: connecting first would say so.
    const zq37::test::CliRun run =
        Zq37("download --port /nonexistent/ttyZQ7 -o " + zq37::test::Quoted(c.target));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Create file " + c.target.string() + " failed: " + c.why + ".\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"taken.sbp"});
}

}  // namespace
