// GPX and KML for every log that holds a fix GPSBabel can place: records with
// an impossible time are left out of what it is given, a time that goes back
// starts a new track, a log with no such fix makes neither file and says so,
// and the GPX and KML runs, made at once, are each reported on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_counters.h"
#include "export/gpsbabel_input.h"
#include "export/sbp_export.h"
#include "sim/packed_utc.h"
#include "sim/sailing_session.h"
#include "tests/export/scratch_folder.h"
#include "tests/export/small_log.h"
#include "tests/support/recording_ui.h"

namespace zq37 {
namespace {

namespace fs = std::filesystem;

// A sailing session's fixes, one a second from 2014-06-01 08:00:00.
std::vector<sim::LogFix> Session(uint32_t count) {
  const std::vector<uint8_t> bytes = sim::BuildSailingLog(9, count);
  std::vector<sim::LogFix> fixes;
  const sim::UtcTime start{2014, 6, 1, 8, 0, 0};
  for (uint32_t i = 0; i < count; ++i) {
    fixes.push_back(sim::DecodeLogFix(bytes.data() + size_t{i} * 32));
    fixes.back().utc = sim::PackUtc(sim::AddSeconds(start, i));
    fixes.back().msec = 0;
  }
  return fixes;
}

std::string TimeText(const sim::UtcTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// What a GPX file holds: its tracks, and the time of every track point in
// file order.
struct GpxContent {
  size_t tracks = 0;
  std::vector<std::string> times;
};

GpxContent ReadGpx(const std::string& file) {
  const std::string gpx = test::ScratchFolder::ReadFile(file);
  GpxContent content;
  for (size_t at = gpx.find("<trk>"); at != std::string::npos; at = gpx.find("<trk>", at + 1)) {
    ++content.tracks;
  }
  for (size_t at = gpx.find("<trkpt "); at != std::string::npos; at = gpx.find("<trkpt ", at + 1)) {
    const size_t time = gpx.find("<time>", at) + 6;
    content.times.push_back(gpx.substr(time, gpx.find("</time>", time) - time));
  }
  return content;
}

class GpxForEveryLog : public test::ScratchFolder {
 protected:
  void SetUp() override {
    test::ScratchFolder::SetUp();
    exportCounters = ExportCounters{};
  }
  SbpExportResult Convert(const std::vector<sim::LogFix>& fixes, SbpExportOptions options = {}) {
    WriteFile("run.sbp", test::RecordsOf(fixes));
    ui = test::RecordingUi();
    return RunSbpExport("run.sbp", options, ui);
  }
  bool HasLine(const std::string& line) const {
    for (const std::string& memo : ui.memoLines) {
      if (memo == line) return true;
    }
    return false;
  }
  test::RecordingUi ui;
};

// One record in the middle whose time names no instant: every other record
// reaches the GPX, in order, in one track; the NMEA file keeps all of them.
TEST_F(GpxForEveryLog, ImpossibleTimeInTheMiddleIsLeftOutOfGpxAndKml) {
  ASSERT_TRUE(test::GpsBabelInstalled()) << "gpsbabel is needed: run scripts/setup";
  struct Case {
    const char* name;
    uint32_t index;
    uint32_t utc;
    uint16_t msec;
  };
  const uint32_t count = 40;
  for (const Case& c : {Case{"second 60", 20, sim::PackUtc({2014, 6, 1, 8, 0, 60}), 0},
                        Case{"packed time 0", 20, 0, 0}, Case{"packed time 0 first", 0, 0, 0},
                        Case{"31 April", 20, sim::PackUtc({2014, 4, 31, 8, 0, 20}), 0}}) {
    std::vector<sim::LogFix> fixes = Session(count);
    fixes[c.index].utc = c.utc;
    fixes[c.index].msec = c.msec;
    const SbpExportResult result = Convert(fixes);
    EXPECT_TRUE(result.everyFileMade) << c.name << ::testing::PrintToString(ui.memoLines);
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < count; ++i) {
      if (i != c.index) expected.push_back(TimeText(sim::AddSeconds({2014, 6, 1, 8, 0, 0}, i)));
    }
    const GpxContent gpx = ReadGpx("run.gpx");
    EXPECT_EQ(gpx.times, expected) << c.name;
    EXPECT_EQ(gpx.tracks, 1u) << c.name;
    EXPECT_NE(ReadFile("run.kml").find("<LineString>"), std::string::npos) << c.name;
    // The PLT keeps a record with a real date and time ("Bad" does not count
    // it): the line tells it from the records "Bad" counts.
    const std::string why = c.msec >= 1000 ? "1 has a millisecond count over 999"
                                           : "1 has an impossible date or time";
    EXPECT_TRUE(HasLine("run.gpx and run.kml leave out 1 of 40 records (" + why + ")."))
        << c.name << ::testing::PrintToString(ui.memoLines);
    // The NMEA file is as it always was: two sentences for every record.
    const std::string nmea = ReadFile("run.nmea");
    size_t lines = 0;
    for (size_t at = nmea.find("\r\n"); at != std::string::npos; at = nmea.find("\r\n", at + 2)) {
      ++lines;
    }
    EXPECT_EQ(lines, 2u * count) << c.name;
  }
}

// The clock goes back 100 s once, and a record repeats the time before it:
// every record with a time of its own reaches the GPX, the part after the
// step as a track of its own, with and without the hour split.
TEST_F(GpxForEveryLog, TimeThatGoesBackStartsANewTrack) {
  ASSERT_TRUE(test::GpsBabelInstalled()) << "gpsbabel is needed: run scripts/setup";
  std::vector<sim::LogFix> fixes = Session(60);
  // Records 30 to 59 at 08:00:10 to 08:00:39: over times already passed.
  const sim::UtcTime restart{2014, 6, 1, 7, 59, 40};
  for (uint32_t i = 30; i < 60; ++i) fixes[i].utc = sim::PackUtc(sim::AddSeconds(restart, i));
  fixes[45].utc = fixes[44].utc;  // the same instant twice: the second is left out

  for (const bool splitTrack : {true, false}) {
    SbpExportOptions options;
    options.splitTrack = splitTrack;
    const SbpExportResult result = Convert(fixes, options);
    EXPECT_TRUE(result.everyFileMade) << ::testing::PrintToString(ui.memoLines);
    const GpxContent gpx = ReadGpx("run.gpx");
    EXPECT_EQ(gpx.tracks, 2u) << splitTrack;
    ASSERT_EQ(gpx.times.size(), 59u) << splitTrack;
    EXPECT_EQ(gpx.times.front(), "2014-06-01T08:00:00Z");
    EXPECT_EQ(gpx.times[29], "2014-06-01T08:00:29Z");
    EXPECT_EQ(gpx.times[30], TimeText(sim::AddSeconds(restart, 30)));
    EXPECT_EQ(gpx.times.back(), TimeText(sim::AddSeconds(restart, 59)));
    const std::string kml = ReadFile("run.kml");
    size_t lineStrings = 0;
    for (size_t at = kml.find("<LineString>"); at != std::string::npos;
         at = kml.find("<LineString>", at + 1)) {
      ++lineStrings;
    }
    EXPECT_EQ(lineStrings, 2u) << splitTrack;
    EXPECT_TRUE(
        HasLine("run.gpx and run.kml leave out 1 of 60 records (1 repeats the time "
                "before it); the time goes back once; a new track starts there."))
        << ::testing::PrintToString(ui.memoLines);
    // Nothing of the pieces stays behind.
    EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.gpx", "run.kml", "run.nmea",
                                                 "run.plt", "run.sbp"}));
  }
}

// A clock that jumps to and fro costs no more converter runs than the limit
// of pieces: past it, a record earlier than the one before is left out.
TEST(GpsBabelInputPlan, ClockJumpingToAndFroGivesAtMostTheLimitOfPieces) {
  std::vector<sim::LogFix> fixes = Session(80);
  for (uint32_t i = 1; i < 80; i += 2) {
    fixes[i].utc = sim::PackUtc(sim::AddSeconds({2014, 6, 1, 7, 0, 0}, i));
  }
  const std::vector<uint8_t> bytes = test::RecordsOf(fixes);
  const GpsBabelInput input = PlanGpsBabelInput({bytes.data(), 80 * 32, 80});
  ASSERT_EQ(kMaxGpsBabelPieces, 32u);
  EXPECT_EQ(input.Pieces(), 32u);
  EXPECT_EQ(input.backwardsPastLimit, 9u);  // records 63, 65, ..., 79
  EXPECT_EQ(input.kept.size(), 71u);
  EXPECT_EQ(input.kept[input.pieceStarts[31]], 61u);
  EXPECT_EQ(GpsBabelInputNote(input, "run"),
            "run.gpx and run.kml leave out 9 of 80 records (9 go back in time after the clock had "
            "gone back 31 times); the time goes back 31 times; a new track starts at each.");
}

// A download appended to a log leaves its SBP header over two records; at
// the start of a block of 4096 records the NMEA file skips it, and GPSBabel
// gets no more than the NMEA file holds. The line says why they are missing.
TEST_F(GpxForEveryLog, RecordsUnderAStrayHeaderAreSaidToLieUnderIt) {
  UseStandInGpsBabel("for a; do out=\"$a\"; done; echo made > \"$out\"");
  std::vector<uint8_t> log = test::RecordsOf(Session(4200));
  const std::vector<uint8_t> header = test::SbpHeaderBytes();
  std::copy(header.begin(), header.end(), log.begin() + 4096 * 32);
  WriteFile("run.sbp", log);
  ui = test::RecordingUi();
  EXPECT_TRUE(RunSbpExport("run.sbp", {}, ui).everyFileMade);
  EXPECT_TRUE(HasLine("run.gpx and run.kml leave out 2 of 4200 records (2 lie under an SBP "
                      "header)."))
      << ::testing::PrintToString(ui.memoLines);
}

// Split into 32 pieces (the clock went back 31 times), the pieces are
// converted two at a time, never more: the stand-in counts the runs alive
// beside itself.
TEST_F(GpxForEveryLog, PiecesOfASplitTrackRunAtMostTwoAtATime) {
  setenv("RUNS_FOLDER", folder_.c_str(), 1);
  UseStandInGpsBabel(
      "touch \"$RUNS_FOLDER/running.$$\"; ls \"$RUNS_FOLDER\" | grep -c '^running\\.' >> "
      "\"$RUNS_FOLDER/alive\"; sleep 0.05; rm \"$RUNS_FOLDER/running.$$\"\n"
      "for a; do out=\"$a\"; done; echo made > \"$out\"");
  std::vector<sim::LogFix> fixes = Session(64);
  for (uint32_t i = 1; i < 63; i += 2) {
    fixes[i].utc = sim::PackUtc(sim::AddSeconds({2014, 6, 1, 7, 0, 0}, i));
  }
  SbpExportOptions options;
  options.splitTrack = true;
  const SbpExportResult result = Convert(fixes, options);
  unsetenv("RUNS_FOLDER");
  EXPECT_TRUE(result.everyFileMade) << ::testing::PrintToString(ui.memoLines);
  std::vector<int> alive;
  std::istringstream counts(ReadFile("alive"));
  for (int n = 0; counts >> n;) alive.push_back(n);
  EXPECT_GE(alive.size(), 32u) << "a run for every piece";
  EXPECT_LE(*std::max_element(alive.begin(), alive.end()), 2);
  EXPECT_EQ(*std::max_element(alive.begin(), alive.end()), 2) << "the runs went one by one";
}

// No record GPSBabel can place: no GPX or KML, not even empty ones (an
// earlier run's stay), one line that says why, and a closing line and result
// that claim only what was made.
TEST_F(GpxForEveryLog, LogWithoutAPlaceableFixMakesNoGpxOrKml) {
  UseStandInGpsBabel("touch ran; exit 1");
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string why;
  };
  std::vector<sim::LogFix> impossible(3);
  impossible[1].utc = sim::PackUtc({2014, 6, 1, 8, 0, 60});
  impossible[2].utc = sim::PackUtc({2014, 2, 30, 8, 0, 0});
  for (const Case& c : {Case{"header only", test::SbpHeaderBytes(), "the log holds no records"},
                        Case{"every time impossible", test::RecordsOf(impossible),
                             "none of the log's 3 records has a real date and time"}}) {
    WriteFile("run.sbp", c.file);
    WriteFile("run.kml", {'o', 'l', 'd'});
    ui = test::RecordingUi();
    SbpExportOptions options;
    options.openKml = true;
    const SbpExportResult result = RunSbpExport("run.sbp", options, ui);
    EXPECT_FALSE(result.everyFileMade) << c.name;
    EXPECT_EQ(ui.memoLines,
              (std::vector<std::string>{"converting...", "run.gpx and run.kml not made: " + c.why,
                                        "run.csv CSV file created.",
                                        "run.nmea, run.plt, run.csv generated"}))
        << c.name;
    EXPECT_FALSE(Exists("run.gpx")) << c.name;
    EXPECT_EQ(ReadFile("run.kml"), "old") << c.name;
    EXPECT_TRUE(ui.opened.empty()) << c.name;  // not the old KML either
    EXPECT_FALSE(Exists("ran")) << c.name;     // the converter was not started
  }
}

// GPX and KML are made at once, and each run is judged on its own. The
// stand-in's two runs wait for each other, so run one after the other they
// would fail; the KML run then fails and the GPX is made all the same.
TEST_F(GpxForEveryLog, GpxAndKmlRunAtOnceAndFailOnTheirOwn) {
  setenv("MEETING_POINT", folder_.c_str(), 1);
  UseStandInGpsBabel(
      "for a; do out=\"$a\"; done; kind=\"${out##*.}\"; touch \"$MEETING_POINT/$kind\"\n"
      "other=gpx; [ \"$kind\" = gpx ] && other=kml\n"
      "n=0; while [ ! -e \"$MEETING_POINT/$other\" ]; do\n"
      "  n=$((n+1)); [ $n -gt 500 ] && { echo \"$kind alone\" >&2; exit 3; }; sleep 0.02; done\n"
      "[ \"$kind\" = kml ] && { echo 'kml: line_color out of range' >&2; exit 1; }\n"
      "echo made > \"$out\"");
  const SbpExportResult result = Convert(Session(20));
  unsetenv("MEETING_POINT");
  EXPECT_FALSE(result.everyFileMade);
  EXPECT_EQ(
      ui.memoLines,
      (std::vector<std::string>{
          "converting...",
          "run.kml not made: gpsbabel failed with exit status 1: kml: line_color out of range",
          "run.csv CSV file created.", "run.nmea, run.plt, run.gpx, run.csv generated"}));
  EXPECT_EQ(ReadFile("run.gpx"), "made\n");
  EXPECT_FALSE(Exists("run.kml"));
}

}  // namespace
}  // namespace zq37
