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

// The runs have no folder, so they share the process's settings folder and the test's current
// folder. By default standard error is merged into run.out, so error messages are read from there;
// passing false drops standard error, which keeps CSV output clean for parsing.
CliRun Zq37(const std::string& args, bool withStderr = true) {
  const auto stderrMode = withStderr ? zq37::test::Stderr::kMerged : zq37::test::Stderr::kDropped;
  return zq37::test::RunZq37(args, {.folder = {}, .stderrMode = stderrMode});
}

// The file goes into the test temporary folder under a fixed name, so a later write with the same
// name overwrites it.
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
  // The log starts at 12:00:00. After the first 60 s, the 2 s at 30 kn runs from 12:01:00 to
  // 12:01:02, which matches row 1. It covers about 2 × 30 × 1852 / 3600 ≈ 30.9 m.
  s.Sail(60, 20, 0).Sail(2, 30, 0).Sail(60, 20, 0).Spike(200).Sail(10, 20, 0);
  const std::string path = WriteSession(s, "burst.sbp");
  const CliRun run = Zq37("speeds --csv " + path, false);
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream lines(run.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // The session's rows, then the same as the best of each over its one session.
  ASSERT_EQ(rows.size(), 27u) << run.out;
  EXPECT_EQ(rows[0], "session,result,knots,kmh,start_utc,end_utc,distance_m,from_session");
  EXPECT_EQ(rows[1], "1,2s,29.994,55.548,2024-06-01T12:01:00.000Z,2024-06-01T12:01:02.000Z,30.9,");
  // A result the log cannot give keeps its row, with every field after the result name left empty.
  EXPECT_EQ(rows[3], "1,5x10s,,,,,,");
  EXPECT_EQ(rows[4].rfind("1,10s_run1,22.", 0), 0u) << rows[4];
  EXPECT_EQ(rows[5], "1,10s_run2,,,,,,");
  const char* keys[] = {"1,500m,", "1,nm,", "1,alpha500,", "1,1h,", "1,distance,"};
  // Rows 9 to 13 hold these five results in this fixed order, whether or not they have values.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[9 + i].rfind(keys[i], 0), 0u) << rows[9 + i];
  EXPECT_EQ(rows[10], "1,nm,,,,,,");
  EXPECT_EQ(rows[11], "1,alpha500,,,,,,");
  // A best row repeats the winning row's values and adds, in the last field, the session it came
  // from.
  EXPECT_EQ(rows[14],
            "best,2s,29.994,55.548,2024-06-01T12:01:00.000Z,2024-06-01T12:01:02.000Z,30.9,1");
  EXPECT_EQ(rows[16], "best,5x10s,,,,,,");
}

TEST(Zq37Speeds, TableShowsTheResultsAndWhatWasLeftOut) {
  zq37::test::SyntheticSession s(1);
  s.Sail(60, 20, 0).Spike(200).Sail(60, 20, 0);
  const std::string path = WriteSession(s, "spike.sbp");
  const CliRun knots = Zq37("speeds " + path);
  EXPECT_EQ(knots.status, 0) << knots.out;
  // The 200 kn spike is dropped, so the best 2 s is still the 20 kn sailing from the start of the
  // log.
  EXPECT_NE(knots.out.find("2 s                 20.002  2024-06-01T12:00:00.000Z"),
            std::string::npos)
      << knots.out;
  EXPECT_NE(knots.out.find("1 left out: 0 impossible time, 0 HDOP over 5, 0 fewer than 5 "
                           "satellites, 1 spike."),
            std::string::npos)
      << knots.out;
  const CliRun kmh = Zq37("speeds --kmh " + path);
  EXPECT_NE(kmh.out.find("km/h"), std::string::npos);
  // The same result in km/h is 20.002 × 1.852 ≈ 37.044.
  EXPECT_NE(kmh.out.find(" 37.044 "), std::string::npos) << kmh.out;
}

// The lines of text from the one starting with `first` up to the next empty one.
std::string Block(const std::string& text, const std::string& first) {
  // A missing first line gives a marker text, so that comparing two such blocks fails instead of
  // matching two empty strings.
  const size_t at = text.find(first);
  if (at == std::string::npos) return "(no " + first + ")";
  // When no blank line follows, find returns npos, and substr clamps the length to take the rest
  // of the text.
  return text.substr(at, text.find("\n\n", at) - at);
}

// The first line of text that starts with `start`.
std::string Line(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // rfind(start, 0) only looks at position 0, so it tests for a prefix.
    if (line.rfind(start, 0) == 0) return line;
  }
  return "(no line " + start + ")";
}

// The lines of text that start with `start`, but for those of stretches left out.
std::string ResultLines(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    // Leaving out the left_out rows lets the results of a log with a stretch left out be compared
    // with those of a log cut short.
    if (line.rfind(start, 0) == 0 && line.find("left_out") == std::string::npos) {
      found += line + "\n";
    }
  }
  return found;
}

// A morning with a fast burst, and an afternoon three hours later that is
// slower but sails longer.
struct TwoSessionFile {
  // 60 + 2 + 120 s gives the morning's 0:03:02 that the session header shows.
  zq37::test::SyntheticSession morning =
      std::move(zq37::test::SyntheticSession(1).Sail(60, 20, 0).Sail(2, 34, 0).Sail(120, 20, 0));
  // The 3 * 3600 offset starts this session at 15:00:00, three hours after the morning's 12:00:00.
  zq37::test::SyntheticSession afternoon = std::move(
      zq37::test::SyntheticSession(1, 22, 90, 4.1, 3 * 3600).Sail(400, 22, 90).Sail(300, 24, 270));
  std::string morningPath = WriteSession(morning, "morning.sbp");
  std::string afternoonPath = WriteSession(afternoon, "afternoon.sbp");
  // The lambda reads morning and afternoon. It works only because those members are declared, and
  // so initialised, before bothPath.
  std::string bothPath = [this] {
    std::vector<uint8_t> bytes = morning.Bytes();
    const std::vector<uint8_t> later = afternoon.Bytes();
    bytes.insert(bytes.end(), later.begin(), later.end());
    const std::string path = testing::TempDir() + "both.sbp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }();
};

TEST(Zq37Speeds, ALogOfTwoSessionsGivesABlockForEachThenTheBestOfEach) {
  const TwoSessionFile f;
  const CliRun both = Zq37("speeds " + f.bothPath);
  ASSERT_EQ(both.status, 0) << both.out;
  // Each block is what its piece gives on its own.
  const CliRun morning = Zq37("speeds " + f.morningPath);
  const CliRun afternoon = Zq37("speeds " + f.afternoonPath);
  EXPECT_NE(both.out.find("Session 1 of 2: 2024-06-01 12:00:00 UTC, 0:03:02, "), std::string::npos)
      << both.out;
  // Block finds the first "Result" table, which is session 1's. Session 2's table is found by
  // searching only after its header.
  EXPECT_EQ(Block(both.out, "Result"), Block(morning.out, "Result"));
  EXPECT_EQ(
      Block(both.out.substr(both.out.find("Session 2 of 2: 2024-06-01 15:00:00 UTC")), "Result"),
      Block(afternoon.out, "Result"));
  // The best of each names its session: the 2 s the morning's, the
  // distance the afternoon's.
  const std::string best = Block(both.out, "Best of each result over the 2 sessions:");
  EXPECT_NE(best.find("  Session\n"), std::string::npos) << best;
  // The best 2 s comes from the morning's 34 kn burst, about 2 × 34 × 1852 / 3600 ≈ 35.0 m, and is
  // marked as session 1.
  EXPECT_EQ(Line(best, "2 s "),
            "2 s                 33.998  2024-06-01T12:01:00.000Z  "
            "2024-06-01T12:01:02.000Z      35.0 m        1");
  const std::string distance = Line(best, "Distance > 5 kn");
  // The session number is right-aligned in the last 9 characters of the line.
  EXPECT_EQ(distance.substr(distance.size() - 9), "        2") << best;

  // With --session 2 only that session's block is printed, and there is no best-of-each block.
  const CliRun second = Zq37("speeds --session 2 " + f.bothPath);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out.find("Session 1 of 2"), std::string::npos) << second.out;
  EXPECT_EQ(Block(second.out, "Result"), Block(afternoon.out, "Result"));
  EXPECT_EQ(second.out.find("Best of each"), std::string::npos);

  const CliRun csv = Zq37("speeds --csv " + f.bothPath, false);
  EXPECT_NE(csv.out.find("\n1,2s,33.9"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("\n2,2s,2"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("\nbest,2s,33.9"), std::string::npos) << csv.out;
  // The best distance row ends with session 2, the afternoon's longer sailing.
  const std::string bestDistance = csv.out.substr(csv.out.find("\nbest,distance,"));
  EXPECT_EQ(bestDistance.substr(bestDistance.size() - 3), ",2\n") << bestDistance;
  // Mistakes that need the log to be told: said once, with what to do.
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c :
       {Case{"--session 3",
             "zq37: --session 3: the log has 2 sessions (zq37 speeds FILE lists them)"},
        Case{"--session 0", "zq37: --session: '0' is no session number (1 is the first)"},
        Case{"--session x", "zq37: --session: 'x' is no session number (1 is the first)"},
        Case{"--leave-out 2024-06-01T12:01:00/2024-06-01T12:00:00",
             "zq37: --leave-out: '2024-06-01T12:01:00/2024-06-01T12:00:00' ends before it "
             "starts"},
        Case{"--leave-out 12:00", "zq37: --leave-out: '12:00' is not FROM/TO, e.g. "}}) {
    const CliRun run = Zq37(std::string("speeds ") + c.args + " " + f.bothPath);
    EXPECT_EQ(run.status, 2) << c.args;
    // Each message must open the output, and searching from index 1 checks that "zq37:" occurs
    // only once.
    EXPECT_EQ(run.out.find(c.says), 0u) << c.args << ": " << run.out;
    EXPECT_EQ(run.out.find("zq37:", 1), std::string::npos) << "said once: " << run.out;
  }
}

TEST(Zq37Speeds, AStretchLeftOutIsListedAndGivesTheResultsOfTheLogWithoutIt) {
  // Sailing, a stop, then 62 kn of road.
  zq37::test::SyntheticSession drive(1);
  // 300 s, then 30 s, then a 20 s hole puts the start of the drive at 12:05:50.
  drive.Sail(300, 20, 0).Sail(30, 3, 0).Hole(20).Sail(5, 55, 0).Sail(200, 62, 0);
  const std::string path = WriteSession(drive, "drive.sbp");
  const std::vector<uint8_t> bytes = drive.Bytes();
  // The same log with the drive's records deleted: everything from 12:05:50.
  const size_t sailed = 331;
  const std::string cutPath = testing::TempDir() + "drive-cut.sbp";
  std::ofstream(cutPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(sailed * 32));

  // Times without a date take the log's own date.
  const CliRun left = Zq37("speeds --leave-out 12:05:50/12:10:00 " + path);
  ASSERT_EQ(left.status, 0) << left.out;
  // The drive left out covers about 5 s at 55 kn plus 200 s at 62 kn ≈ 0.14 + 6.38 km ≈ 6.5 km.
  EXPECT_NE(left.out.find("Left out by you: 12:05:50\u201312:10:00, 6.5 km\n"), std::string::npos)
      << left.out;
  EXPECT_NE(left.out.find("536 records, 205 left out by you, 330 used, 1 left out"),
            std::string::npos)
      << left.out;
  const std::string table = Block(left.out, "Result");
  // The table is cut before its "Left out by you" line and must equal the cut log's table.
  EXPECT_EQ(table.substr(0, table.find("\nLeft out by you")),
            Block(Zq37("speeds " + cutPath).out, "Result"));

  // Dated and repeated, as the table prints the times; the CSV lists both.
  const CliRun twice = Zq37(
      "speeds --csv --leave-out 2024-06-01T12:05:50.000Z/2024-06-01T12:08:00.000Z "
      "--leave-out 2024-06-01T12:08:00.001Z/2024-06-01T12:10:00Z " +
          path,
      false);
  EXPECT_EQ(ResultLines(twice.out, "1,"),
            ResultLines(Zq37("speeds --csv " + cutPath, false).out, "1,"));
  EXPECT_NE(twice.out.find("\n1,left_out,,,2024-06-01T12:05:50.000Z,2024-06-01T12:08:00.000Z,"),
            std::string::npos)
      << twice.out;
  EXPECT_NE(twice.out.find("\nbest,left_out,,,2024-06-01T12:08:00.001Z,2024-06-01T12:10:00.999Z,"),
            std::string::npos)
      << twice.out;

  // A stretch holding no fix still exits with 0, but a note says that it changes nothing.
  const CliRun nothing = Zq37("speeds --leave-out 18:00:00/18:10:00 " + path);
  EXPECT_EQ(nothing.status, 0);
  EXPECT_NE(nothing.out.find("--leave-out 2024-06-01T18:00:00.000Z/2024-06-01T18:10:00.999Z: "
                             "the log holds no fix in it, so it changes nothing."),
            std::string::npos)
      << nothing.out;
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
  // A file that cannot be loaded exits with 1, while the usage mistakes here exit with 2.
  for (const Case& c : {Case{"speeds", 2, "speeds needs FILE.sbp"},
                        Case{"speeds --fast x.sbp", 2, "unknown option '--fast'"},
                        Case{"speeds a.sbp b.sbp", 2, "unexpected argument 'b.sbp'"},
                        Case{"speeds /nonexistent/x.sbp", 1, "Load SBP failed!"},
                        Case{"speeds --session", 2, "--session N: the value is missing"}}) {
    const CliRun run = Zq37(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << ": " << run.out;
  }
}

}  // namespace
