// The zq37 program as a user runs it: its output, its error texts and its
// exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "link/com_port.h"
#include "logdata/sbp_header.h"
#include "sim/watch_memory.h"
#include "sim/watch_model.h"
#include "sim/sim_process.h"
#include "tests/cli/zq37_runner.h"
#include "tests/logdata/record_bytes.h"

namespace {

using zq37::test::CliRun;

// Standard error follows standard output into one text, in order.
CliRun Zq37(const std::string& args) { return zq37::test::RunZq37(args); }

// Standard output and standard error apart.
CliRun Zq37Split(const std::string& args) {
  // Keeping the two streams apart lets a test check that warnings and failures reach standard
  // error only, and that standard output stays empty or holds just the table.
  return zq37::test::RunZq37(args, {.folder = {}, .stderrMode = zq37::test::Stderr::kApart});
}

TEST(Zq37Cli, UsesThePortOfTheLastGoodConnection) {
  const std::string folder = zq37::test::TestConfigHome().string() + "/KELMORA";
  std::filesystem::create_directories(folder);
  // The saved connection names a port that cannot exist, so the run must fail at opening it and
  // report that exact path.
  std::ofstream(folder + "/ZQ37LINK.conf") << "[General]\nCOM=/nonexistent/ttyZQ9\nBAUD=460800\n";
  const CliRun run = Zq37("identify");
  // Removed straight after the run and before any check, so later tests see no saved port;
  // "identify" with no port then has to say no watch has been connected yet.
  std::filesystem::remove(folder + "/ZQ37LINK.conf");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("Open COM port error!"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("No such device /nonexistent/ttyZQ9"), std::string::npos) << run.out;
}

TEST(Zq37Cli, IdentifiesTheBuiltInSimulatedWatch) {
  const CliRun run = Zq37("identify --simulate");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "Device in MTN mode.\n"
            "Detecting device...\n"
            "Device sync OK.\n"
            "FW:V1.52G \n"
            "Settings read successfully.\n"
            "Log points:1234,Max points:131072,Dev sno:12345,User:kim\n"
            "Settings read successfully.\n"
            "Device connected \n"
            "Device disconnected.\n");
}

// Status 0 means done, 1 means a command that was run properly failed, and 2 means the command
// line itself was wrong.
TEST(Zq37Cli, ExitStatusTellsFailureFromWrongUsage) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  // Each case gives the arguments, the status expected and a text that must appear somewhere in
  // the combined output.
  for (const Case& c : {Case{"identify --port /nonexistent/tty", 1, "No such device"},
                        Case{"identify", 1, "No watch has been connected yet"},
                        Case{"frobnicate", 2, "unknown command 'frobnicate'\nTry 'zq37 --help'."},
                        Case{"identify --simulate --port /dev/null", 2,
                             "not both\nTry 'zq37 identify --help'."},
                        Case{"download --clear=yes", 2,
                             "unknown option '--clear=yes' for download\n"
                             "Try 'zq37 download --help'."},
                        Case{"--version", 0, "ZQ37 UTIL V1.4Z0104O"}}) {
    const CliRun run = Zq37(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
  }
}

// Every command's help fits a terminal of 80 columns, and its usage line
// reads as one sentence: no double blank inside it.
TEST(Zq37Cli, EveryHelpFitsEightyColumns) {
  // The command names are read from the top-level help, so a new command is checked without this
  // test having to change.
  const CliRun overview = Zq37("--help");
  ASSERT_EQ(overview.status, 0);
  std::vector<std::string> commands;
  bool inCommands = false;
  std::istringstream lines(overview.out);
  for (std::string line; std::getline(lines, line);) {
    // Commands are the lines after a "Commands:" heading, up to the next empty line.
    if (line == "Commands:") {
      inCommands = true;
    } else if (line.empty()) {
      inCommands = false;
    } else if (inCommands) {
      // Each command line is indented two spaces, and the name runs to the next space: "  table
      // Writes…" gives "table".
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  // Fewer than eleven names means the list was not found or was cut short, not that the checks
  // passed.
  ASSERT_GT(commands.size(), 10u) << overview.out;
  for (const std::string& command : commands) {
    const CliRun help = Zq37(command + " --help");
    EXPECT_EQ(help.status, 0) << command;
    std::istringstream text(help.out);
    // The usage is the text up to the first empty line; once inUsage turns false it stays false
    // for the rest of the help.
    bool inUsage = true;  // up to the first empty line
    for (std::string line; std::getline(text, line);) {
      EXPECT_LE(line.size(), 80u) << command << ": " << line;
      inUsage = inUsage && !line.empty();
      // The search for a double blank starts at the first non-space, so the line's indentation is
      // not counted as one.
      const size_t words = line.find_first_not_of(' ');
      if (inUsage) {
        EXPECT_EQ(line.find("  ", words), std::string::npos) << line;
      }
    }
  }
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search restarts one character after each match, so overlapping copies are counted too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Zq37Cli, AnOpenErrorSaysItOnceWithItsReasonFirst) {
  const CliRun run = Zq37("identify --port /nonexistent/ttyZQ8");
  EXPECT_EQ(run.status, 1);
  // The open error must be printed exactly once, even though the failure passes through more than
  // one layer.
  EXPECT_EQ(Count(run.out, "Open COM port error!"), 1u) << run.out;
  const size_t reason = run.out.find("No such device /nonexistent/ttyZQ8");
  ASSERT_NE(reason, std::string::npos) << run.out;
  // The device's reason must come before the advice to check the GPS device.
  EXPECT_LT(reason, run.out.find("Check if the GPS device")) << run.out;
}

// The watch is unplugged just before the connection's last answer.
// The machine's ports come from sysfs and differ from machine to machine;
// the port of the last good connection is listed as well when it has gone.
TEST(Zq37Cli, PortsListsTheSavedPortThatHasGone) {
  const std::string folder = zq37::test::TestConfigHome().string() + "/KELMORA";
  std::filesystem::create_directories(folder);
  // The same saved connection as in the first test; "ports" should still list this port even
  // though it is missing from the machine.
  std::ofstream(folder + "/ZQ37LINK.conf") << "[General]\nCOM=/nonexistent/ttyZQ9\nBAUD=460800\n";
  const CliRun run = Zq37("ports");
  std::filesystem::remove(folder + "/ZQ37LINK.conf");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("/nonexistent/ttyZQ9: no such device: the watch is not plugged in"),
            std::string::npos)
      << run.out;
  // "ports" takes no argument, so naming a port is wrong usage.
  EXPECT_EQ(Zq37("ports /dev/ttyACM0").status, 2);
}

TEST(Zq37Cli, AWatchUnpluggedMidCommandFailsWithOneClearLine) {
  // The simulated watch runs as a separate program, and its port path is used like a real device;
  // an empty path means it did not start.
  zq37::sim::SimProcess watch(ZQ37_SIM_PROGRAM, {"--vanish-after", "6"});
  ASSERT_FALSE(watch.Path().empty());
  const CliRun run = Zq37("identify --port " + watch.Path());
  EXPECT_EQ(run.status, 1) << run.out;
  // However many reads fail after the watch goes, the line saying it has gone is printed only
  // once.
  EXPECT_EQ(Count(run.out, zq37::kWatchGoneLine), 1u) << run.out;
}

class Zq37Table : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps this folder apart from the one used by any other test process running
    // at the same time.
    folder_ = std::filesystem::temp_directory_path() /
              ("zq37_cli_table_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (folder_ / name).string();
    // Binary mode writes the bytes exactly as they are, with no line-ending translation.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(Zq37Table, WritesTheHeadingRowAndOneQuotedCrLfLinePerPoint) {
  std::array<uint8_t, zq37::kSbpHeaderSize> header;
  zq37::BuildSbpHeader({"RIDER", 12345678, 1, "V1.4Z0104O"}, header);
  std::vector<uint8_t> file(header.begin(), header.end());
  zq37::sim::LogFix fix = zq37::test::WorkedExampleFix();
  // The second record is the first one changed: HDOP 0, a speed of 5, and the time bits set.
  for (int i = 0; i < 2; ++i) {
    const zq37::test::RecordBytes record = zq37::test::EncodeRecord(fix);
    file.insert(file.end(), record.begin(), record.end());
    fix.hdop = 0;
    fix.sog = 5;
    fix.utc |= 63;  // no time yet
  }
  // 31 bytes is one short of a 32-byte record, so the table must still have only two rows and no
  // warning.
  file.resize(file.size() + 31, 0xEE);  // not a whole record: ignored

  const CliRun run = Zq37Split("table " + Write("two.sbp", file));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Every field is quoted, and every line, including the heading, ends in CR LF.
  EXPECT_EQ(run.out,
            "\"SBP-W2\",\"HDOP\",\"SVID#\",\"Msec\",\"UTC\",\"SVID List\",\"Lat\",\"Lon\","
            "\"Alt\",\"SOG\",\"COG\",\"Climb Rate\",\"EE_VEL\",\"EE_CR\",\"===RMC===\"\r\n"
            "\"1\",\" 1.4\",\"9\",\"200\",\"2014-03-05 12:34:56\",\"0434a2a4h\",\"225012345\","
            "\"-1133456789\",\"-1234\",\"1000 cm/s\",\"123.45\",\"-17\",\"8\",\"200\","
            "\"$GPRMC,123456.200,A,2230.0741,N,11320.7407,W,19.44,123.45,050314,,*2A\"\r\n"
            "\"2\",\" 0.0\",\"9\",\"200\",\"2008-01-01 00:00:00\",\"0434a2a4h\",\"225012345\","
            "\"-1133456789\",\"-1234\",\"  5 cm/s\",\"123.45\",\"-17\",\"8\",\"200\","
            "\"$GPRMC,000000.200,A,2230.0741,N,11320.7407,W,0.10,123.45,010108,,*1F\"\r\n");
}

TEST_F(Zq37Table, OversizedFileWarnsOnStandardErrorOnly) {
  // 8388608 + 32 bytes of zeros is one record more than is loaded, so the limit's warning must
  // appear.
  const std::string path = Write("big.sbp", std::vector<uint8_t>(8388608 + 32, 0));
  const CliRun run = Zq37Split("table " + path);
  EXPECT_EQ(run.status, 0) << run.err;
  // Zeros are no log either: every date is impossible.
  EXPECT_EQ(run.err, "Warning: " + path +
                         " does not look like a log of the watch (no SBP header, and most "
                         "points have impossible times or positions).\n"
                         "Only the first 8388608 bytes of " + path + " were loaded.\n");
  size_t lines = 0;
  for (const char c : run.out) lines += c == '\n';
  // 8388608 / 32 = 262144 rows are loaded, and the heading adds one line, giving 262145 newlines.
  EXPECT_EQ(lines, 262144u + 1);
  // The search starts three characters from the end, skipping the final CR LF, so it finds the
  // break before the last row; adding 2 steps past that break to the row's start.
  const size_t lastLine = run.out.rfind("\r\n", run.out.size() - 3) + 2;
  EXPECT_EQ(run.out.substr(lastLine, 9), "\"262144\",");
}

TEST_F(Zq37Table, ExitStatusAndMessages) {
  const std::string empty = Write("empty.sbp", {});
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  // 100 bytes of text are 3 records and 4 spare bytes; the file is read, with a warning, not
  // refused.
  const std::string text = Write("notes.sbp", std::vector<uint8_t>(100, 'x'));
  for (const Case& c : {Case{"table", 2, "table needs FILE.sbp"},
                        Case{"table " + (folder_ / "missing.sbp").string(), 1,
                             "Load SBP failed!\n" + (folder_ / "missing.sbp").string() +
                                 ": No such file or directory\n"},
                        Case{"table " + empty, 1, "Load SBP failed!\n" + empty + ": the file is empty\n"},
                        Case{"table " + folder_.string(), 1, ": it is a folder, not a file\n"},
                        Case{"table /dev/null", 1, "/dev/null: the file is empty\n"},
                        Case{"table " + text, 0, "does not look like a log of the watch"},
                        Case{"table a.sbp b.sbp", 2, "unexpected argument 'b.sbp'"},
                        Case{"table --simulate " + empty, 2, "unknown option '--simulate'"},
                        Case{"table --help", 0, "Usage: zq37 table FILE.sbp"}}) {
    const CliRun run = Zq37Split(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.args << "\n" << run.err;
    // A file that cannot be loaded gives no table at all: standard output stays empty.
    if (c.status == 1) {
      EXPECT_EQ(run.out, "") << c.args;
    }
  }
}

TEST(Zq37Download, WritesTheSimulatedLogAndNeverOverwritesUnasked) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("zq37_cli_download_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "log.sbp").string();

  // Standard input comes from /dev/null, so the run has no terminal to ask on.
  const CliRun run = Zq37("download --simulate -o " + path + " </dev/null");
  EXPECT_EQ(run.status, 0) << run.out;
  // 39488 bytes is 1234 records of 32 bytes; the header is not counted in the download.
  EXPECT_NE(run.out.find("Start downloading(39488 bytes)...\n===Summary===\n39KB,"),
            std::string::npos)
      << run.out;
  // It ends by naming the file it wrote (then adds it to the session
  // library and lets the watch go).
  EXPECT_NE(run.out.find("\nSaved " + path + " (1234 points)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nDevice disconnected.\n"), std::string::npos) << run.out;
  // The header names the simulated watch (logging at 1 Hz); the records are
  // the watch's, oldest first.
  const zq37::sim::WatchConfig watch = zq37::sim::DemoWatchConfig();
  std::array<uint8_t, zq37::kSbpHeaderSize> header;
  zq37::BuildSbpHeader({watch.userName, static_cast<int32_t>(watch.serialNumber), 1,
                        watch.firmwareVersion},
                       header);
  std::vector<uint8_t> expected(header.begin(), header.end());
  // The expected records come from a watch memory built with the demo watch's own settings, not
  // from the program under test.
  zq37::sim::WatchMemory memory(zq37::sim::LogLayout{watch.seed, watch.logPoints,
                                                     watch.logAreaAddress, watch.logAreaSize,
                                                     watch.wrappedLog, {}});
  const std::vector<uint8_t> records = memory.LoggedRecords();
  expected.insert(expected.end(), records.begin(), records.end());
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  // The 64-byte header plus 1234 records of 32 bytes comes to 39552 bytes.
  EXPECT_EQ(file.size(), 64u + 1234u * 32u);
  EXPECT_TRUE(file == expected);

  // Without a terminal the overwrite question is answered No: nothing is
  // written and the job counts as not done.
  const CliRun again = Zq37("download --simulate --no-header -o " + path + " </dev/null");
  EXPECT_EQ(again.status, 1) << again.out;
  EXPECT_NE(again.out.find("exists!\nOverwrite? No"), std::string::npos) << again.out;
  std::ifstream reread(path, std::ios::binary);
  EXPECT_TRUE(std::vector<uint8_t>(std::istreambuf_iterator<char>(reread), {}) == expected);

  // A name without a folder is saved in the current one, and named in full.
  const CliRun here =
      zq37::test::RunZq37("download --simulate --no-library -o again.sbp </dev/null",
                          {.folder = folder});
  EXPECT_EQ(here.status, 0) << here.out;
  EXPECT_NE(here.out.find("\nSaved " + (folder / "again.sbp").string() + " (1234 points)\n"),
            std::string::npos)
      << here.out;
  // Removes both downloaded files and the folder.
  std::filesystem::remove_all(folder);
}

}  // namespace
