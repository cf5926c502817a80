// zq37 speeds as a user runs it: the CSV a script reads, the table, the
// rules in --help and the failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/analysis/synthetic_session.h"
#include "tests/cli/zq37_runner.h"

namespace {

using zq37::test::CliRun;

CliRun Zq37(const std::string& args, bool withStderr = true) {
  const auto stderrMode = withStderr ? zq37::test::Stderr::kMerged : zq37::test::Stderr::kDropped;
  return zq37::test::RunZq37(args, {.folder = {}, .stderrMode = stderrMode});
}

std::string WriteSession(const zq37::test::SyntheticSession& session, const char* name) {
  const std::string path = testing::TempDir() + name;
  const std::vector<uint8_t> bytes = session.Bytes();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(Zq37Speeds, CsvHasOneRowPerResultAndEmptyFieldsForAbsentOnes) {
  zq37::test::SyntheticSession s(1);
  s.Sail(60, 20, 0).Sail(2, 30, 0).Sail(60, 20, 0).Spike(200).Sail(10, 20, 0);
  const std::string path = WriteSession(s, "burst.sbp");
  const CliRun run = Zq37("speeds --csv " + path, false);
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream lines(run.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 14u) << run.out;
  EXPECT_EQ(rows[0], "result,knots,kmh,start_utc,end_utc,distance_m");
  EXPECT_EQ(rows[1], "2s,29.994,55.548,2024-06-01T12:01:00.000Z,2024-06-01T12:01:02.000Z,30.9");
  EXPECT_EQ(rows[3], "5x10s,,,,,");
  EXPECT_EQ(rows[4].rfind("10s_run1,22.", 0), 0u) << rows[4];
  EXPECT_EQ(rows[5], "10s_run2,,,,,");
  const char* keys[] = {"500m,", "nm,", "alpha500,", "1h,", "distance,"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[9 + i].rfind(keys[i], 0), 0u) << rows[9 + i];
  EXPECT_EQ(rows[10], "nm,,,,,");
  EXPECT_EQ(rows[11], "alpha500,,,,,");
}

TEST(Zq37Speeds, TableShowsTheResultsAndWhatWasLeftOut) {
  zq37::test::SyntheticSession s(1);
  s.Sail(60, 20, 0).Spike(200).Sail(60, 20, 0);
  const std::string path = WriteSession(s, "spike.sbp");
  const CliRun knots = Zq37("speeds " + path);
  EXPECT_EQ(knots.status, 0) << knots.out;
  EXPECT_NE(knots.out.find("2 s                 20.002  2024-06-01T12:00:00.000Z"),
            std::string::npos)
      << knots.out;
  EXPECT_NE(knots.out.find("1 left out: 0 impossible time, 0 HDOP over 5, 0 fewer than 5 "
                           "satellites, 1 spike."),
            std::string::npos)
      << knots.out;
  const CliRun kmh = Zq37("speeds --kmh " + path);
  EXPECT_NE(kmh.out.find("km/h"), std::string::npos);
  EXPECT_NE(kmh.out.find(" 37.044 "), std::string::npos) << kmh.out;
}

TEST(Zq37Speeds, HelpStatesTheRulesAndMistakesAreReported) {
  const CliRun help = Zq37("speeds --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("HDOP over 5"), std::string::npos);
  EXPECT_NE(help.out.find("8 m/s^2"), std::string::npos);
  EXPECT_NE(Zq37("--help").out.find("speeds"), std::string::npos);

  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  for (const Case& c : {Case{"speeds", 2, "speeds needs FILE.sbp"},
                        Case{"speeds --fast x.sbp", 2, "unknown option '--fast'"},
                        Case{"speeds a.sbp b.sbp", 2, "unexpected argument 'b.sbp'"},
                        Case{"speeds /nonexistent/x.sbp", 1, "Load SBP failed!"}}) {
    const CliRun run = Zq37(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << ": " << run.out;
  }
}

}  // namespace
