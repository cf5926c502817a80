// "Log Convert" as a whole, in a scratch working directory: the files it
// makes (against golden files for the small log), what it tells the user,
// the refusals, the converter's failures, and split mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_counters.h"
#include "export/gpsbabel_log.h"
#include "export/nmea_log_writer.h"
#include "export/plt_writer.h"
#include "export/sbp_export.h"
#include "export/sbp_split.h"
#include "sim/packed_utc.h"
#include "sim/sailing_session.h"
#include "tests/export/scratch_folder.h"
#include "tests/export/small_log.h"
#include "tests/support/comma_locale.h"
#include "tests/support/recording_ui.h"

namespace zq37 {
namespace {

namespace fs = std::filesystem;

// A converter that writes a few bytes to the file after -F.
constexpr const char* kWritingStandIn =
    "while [ $# -gt 0 ]; do [ \"$1\" = -F ] && echo made > \"$2\"; shift; done; exit 0";

// Compares with the golden file, or writes it when ZQ37_REBUILD_GOLDEN is
// set (tests/export/golden/rebuild).
void ExpectGolden(const std::string& produced, const std::string& goldenName) {
  const fs::path golden = fs::path(ZQ37_EXPORT_GOLDEN_DIR) / goldenName;
  if (std::getenv("ZQ37_REBUILD_GOLDEN") != nullptr) {
    test::ScratchFolder::WriteFile(golden.string(),
                                   std::vector<uint8_t>(produced.begin(), produced.end()));
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(produced, test::ScratchFolder::ReadFile(golden)) << goldenName;
}

class LogConvert : public test::ScratchFolder {
 protected:
  void SetUp() override {
    test::ScratchFolder::SetUp();
    exportCounters = ExportCounters{};
  }
  SbpExportResult Convert(const std::string& path, SbpExportOptions options = {}) {
    return RunSbpExport(path, options, ui);
  }
  test::RecordingUi ui;
};

TEST_F(LogConvert, SmallLogMatchesTheGoldenFiles) {
  ASSERT_TRUE(test::GpsBabelInstalled()) << "gpsbabel is needed: run scripts/setup";
  fs::create_directory("logs");
  WriteFile("logs/small.sbp", test::SmallLogFile());
  SbpExportOptions options;
  options.openKml = true;
  const SbpExportResult result = Convert("logs/small.sbp", options);

  // The outputs land in the working directory, not beside the log.
  EXPECT_EQ(Names(), (std::vector<std::string>{"logs", "small.csv", "small.gpx", "small.kml",
                                               "small.nmea", "small.plt"}));
  ExpectGolden(ReadFile("small.nmea"), "small.nmea");
  ExpectGolden(ReadFile("small.plt"), "small.plt");
  ExpectGolden(ReadFile("small.csv"), "small.csv");
  // Three of the records have times GPSBabel cannot place, the ones "Bad"
  // counts: a millisecond count over 999 is read modulo 1000.
  EXPECT_EQ(ui.events,
            (std::vector<std::string>{"memo: converting...",
                                      "memo: small.gpx and small.kml leave out 3 of 6 records (3 "
                                      "have an impossible date or time).",
                                      "memo: small.csv CSV file created.",
                                      "memo: small.kml(plt,nmea,gpx) files generated"}));
  EXPECT_EQ(ui.opened, std::vector<std::string>{(folder_ / "small.kml").string()});
  EXPECT_TRUE(result.everyFileMade);
  EXPECT_TRUE(result.statisticChanged);
  EXPECT_EQ(ConvertStatisticText(exportCounters), "[Total:6,No Fix:0,Bad:3]");
  EXPECT_FALSE(ui.busy);
  EXPECT_NE(ReadFile("small.gpx").find("<trkpt"), std::string::npos);
}

TEST_F(LogConvert, HeaderOnlyLogGivesEmptyFilesAndZeroCounts) {
  UseStandInGpsBabel(kWritingStandIn);
  WriteFile("empty.sbp", test::SbpHeaderBytes());
  exportCounters = ExportCounters{7, 7, 7};
  // No GPX or KML: there is no point to put in them.
  EXPECT_FALSE(Convert("empty.sbp").everyFileMade);
  EXPECT_FALSE(Exists("empty.gpx"));
  EXPECT_EQ(ReadFile("empty.nmea"), "");
  EXPECT_EQ(ReadFile("empty.plt"), "");  // not even the header
  EXPECT_EQ(ReadFile("empty.csv").find("\r\n"), ReadFile("empty.csv").size() - 2);  // headings
  EXPECT_EQ(ConvertStatisticText(exportCounters), "[Total:0,No Fix:0,Bad:0]");
}

TEST_F(LogConvert, ExtensionRules) {
  UseStandInGpsBabel(kWritingStandIn);
  struct Case {
    const char* file;
    bool converted;
  };
  for (const Case& c :
       {Case{"x.bin", false}, Case{"x.Sbp", false}, Case{"x.txt", false}, Case{"x", true},
        Case{"y.sbpx", true}, Case{"z.SBP", true}, Case{"w.sbp", true}}) {
    test::RecordingUi fresh;
    WriteFile(c.file, test::SmallLogFile());
    const SbpExportResult result = RunSbpExport(c.file, {}, fresh);
    const std::string base = ExportBaseName(c.file);
    EXPECT_EQ(Exists(base + ".nmea"), c.converted) << c.file;
    EXPECT_EQ(result.statisticChanged, c.converted) << c.file;
    if (!c.converted) {
      EXPECT_EQ(fresh.events, std::vector<std::string>{"box: Wrong .SBP file Error"}) << c.file;
    }
  }
}

TEST_F(LogConvert, MissingAndUnreadableFiles) {
  exportCounters = ExportCounters{5, 0, 1};
  SbpExportResult result = Convert("gone.sbp");
  EXPECT_EQ(ui.events, std::vector<std::string>{"box: gone.sbp not found!"});
  EXPECT_TRUE(result.statisticChanged);  // the label shows the counts as they were
  EXPECT_FALSE(result.everyFileMade);

  ui = test::RecordingUi();
  WriteFile("zero.sbp", {});
  result = Convert("zero.sbp");
  EXPECT_EQ(ui.events,
            (std::vector<std::string>{"memo: converting...", "memo: zero.sbp: the file is empty",
                                      "box:  Failed to generate KML file!"}));
  EXPECT_FALSE(ui.busy);
  EXPECT_EQ(Names(), std::vector<std::string>{"zero.sbp"});
  EXPECT_EQ(ConvertStatisticText(exportCounters), "[Total:5,No Fix:0,Bad:1]");
}

// The CSV is written while the other files are made; when it cannot take
// its name, it alone is reported and no temporary file stays behind.
TEST_F(LogConvert, CsvThatCannotTakeItsNameIsReportedAlone) {
  UseStandInGpsBabel(kWritingStandIn);
  WriteFile("run.sbp", sim::BuildSailingLog(3, 50));
  fs::create_directories("run.csv/taken");
  const SbpExportResult result = Convert("run.sbp");
  EXPECT_FALSE(result.everyFileMade);
  ASSERT_EQ(ui.memoLines.size(), 3u) << ::testing::PrintToString(ui.memoLines);
  EXPECT_EQ(ui.memoLines[1].rfind("run.csv not made: cannot rename ", 0), 0u) << ui.memoLines[1];
  EXPECT_EQ(ui.memoLines[2], "run.nmea, run.plt, run.gpx, run.kml generated");
  EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.gpx", "run.kml", "run.nmea",
                                               "run.plt", "run.sbp"}));
}

TEST_F(LogConvert, ConverterMissingFailingOrSilentIsReported) {
  WriteFile("run.sbp", sim::BuildSailingLog(3, 50));
  HideGpsBabel();
  SbpExportOptions options;
  options.openKml = true;
  SbpExportResult result = Convert("run.sbp", options);
  EXPECT_FALSE(result.everyFileMade);
  const std::string cannotStart =
      " not made: gpsbabel could not be started (No such file or directory); is GPSBabel "
      "installed?";
  EXPECT_EQ(ui.memoLines,
            (std::vector<std::string>{"converting...", "run.gpx" + cannotStart,
                                      "run.kml" + cannotStart, "run.csv CSV file created.",
                                      "run.nmea, run.plt, run.csv generated"}));
  EXPECT_TRUE(ui.opened.empty());  // no KML to open

  // A failure keeps the files of an earlier run and passes on GPSBabel's words.
  WriteFile("run.gpx", {'o', 'l', 'd'});
  UseStandInGpsBabel("echo partial > run.gpx; echo 'nmea: no such sentence' >&2; exit 1");
  ui = test::RecordingUi();
  result = Convert("run.sbp");
  EXPECT_FALSE(result.everyFileMade);
  EXPECT_EQ(ui.memoLines[1],
            "run.gpx not made: gpsbabel failed with exit status 1: nmea: no such sentence");
  EXPECT_EQ(ReadFile("run.gpx"), "old");
  EXPECT_FALSE(Exists("run.kml"));

  UseStandInGpsBabel("while [ $# -gt 0 ]; do [ \"$1\" = -F ] && : > \"$2\"; shift; done");
  ui = test::RecordingUi();
  Convert("run.sbp");
  EXPECT_EQ(ui.memoLines[1], "run.gpx not made: gpsbabel wrote an empty file");
  EXPECT_EQ(ui.memoLines[2], "run.kml not made: gpsbabel wrote an empty file");
  // Nothing is left behind: no temporary file and no work folder.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"run.csv", "run.gpx", "run.nmea", "run.plt", "run.sbp"}));
}

TEST_F(LogConvert, CommandTextsAndTheirArgumentVectors) {
  EXPECT_EQ(GpsBabelLogCommand(GpsBabelLogOutput::kGpx, "run", false),
            "gpsbabel -t -i nmea -f  \"run.nmea\"   -o gpx -F   \"run.gpx\" ");
  EXPECT_EQ(
      GpsBabelLogCommand(GpsBabelLogOutput::kKml, "my run", true),
      "gpsbabel -t -i nmea -f  \"my run.nmea\"   -x track,split=1h,title=\"ZQ37LOG#%c\" -o "
      "kml,lines=1,points=0,line_width=5,line_color=A00000A0,floating=0 -F   \"my run.kml\" ");
  EXPECT_EQ(GpsBabelLogArguments(GpsBabelLogOutput::kGpx, "my run", true),
            (std::vector<std::string>{"gpsbabel", "-t", "-i", "nmea", "-f", "my run.nmea", "-x",
                                      "track,split=1h,title=ZQ37LOG#%c", "-o", "gpx", "-F",
                                      "my run.gpx"}));
  // Whatever the name holds, it stays inside its one argument.
  const std::string hostile = "a\" -o x \"b; $(touch pwned)";
  const std::vector<std::string> words =
      GpsBabelLogArguments(GpsBabelLogOutput::kKml, hostile, false);
  ASSERT_EQ(words.size(), 10u);
  EXPECT_EQ(words[5], hostile + ".nmea");
  EXPECT_EQ(words[9], hostile + ".kml");
}

TEST_F(LogConvert, HostileFileNameReachesTheConverterWholeAndRunsNothing) {
  ASSERT_TRUE(test::GpsBabelInstalled()) << "gpsbabel is needed: run scripts/setup";
  const std::string base = "a b\"; touch pwned; $(touch pwned2) `touch pwned3` 'x";
  WriteFile(base + ".sbp", sim::BuildSailingLog(3, 200));
  const SbpExportResult result = Convert(base + ".sbp");
  EXPECT_TRUE(result.everyFileMade) << ::testing::PrintToString(ui.memoLines);
  for (const char* extension : {".nmea", ".plt", ".csv", ".gpx", ".kml"}) {
    EXPECT_TRUE(Exists(base + extension)) << extension;
  }
  for (const std::string& name : Names()) EXPECT_EQ(name.rfind("pwned", 0), std::string::npos);
}

// Records at t, t + 3600, t + 7201 and then through invalid times.
std::vector<sim::LogFix> GapFixes() {
  const sim::UtcTime t{2014, 6, 1, 8, 0, 0};
  std::vector<sim::LogFix> fixes(7);
  const sim::UtcTime at[] = {t, sim::AddSeconds(t, 3600), sim::AddSeconds(t, 7201)};
  for (int i = 0; i < 3; ++i) fixes[i].utc = sim::PackUtc(at[i]);
  fixes[3].utc = sim::PackUtc({2014, 6, 3, 8, 0, 60});  // not valid: never starts a piece
  fixes[4].utc = sim::PackUtc({2014, 6, 3, 9, 1, 1});   // 3601 s after the invalid one
  fixes[5].utc = sim::PackUtc({2014, 6, 31, 9, 0, 0});  // 31 June: no such day
  fixes[6].utc = sim::PackUtc({2014, 7, 9, 9, 0, 0});   // gap from 31 June not measurable
  for (size_t i = 0; i < fixes.size(); ++i) fixes[i].lat = static_cast<int32_t>(i);
  return fixes;
}

TEST_F(LogConvert, SplitModeCutsAtGapsOverAnHour) {
  const std::vector<uint8_t> records = test::RecordsOf(GapFixes());
  EXPECT_EQ(FindSplitPoints(records.data(), 7, 3600), (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(FindSplitPoints(records.data(), 7, 3601), (std::vector<uint32_t>{}));

  std::vector<uint8_t> file = test::SbpHeaderBytes();
  file.insert(file.end(), records.begin(), records.end());
  WriteFile("trip.sbp", file);
  exportCounters = ExportCounters{9, 8, 7};
  SbpExportOptions options;
  options.splitSbp = true;
  options.openKml = true;
  EXPECT_TRUE(Convert("trip.sbp", options).everyFileMade);
  EXPECT_EQ(Names(), (std::vector<std::string>{"trip.csv", "trip.sbp", "trip_X000.SBP",
                                               "trip_X001.SBP", "trip_X002.SBP"}));
  auto piece = [&](size_t first, size_t count) {
    std::vector<uint8_t> bytes = test::SbpHeaderBytes();
    bytes.insert(bytes.end(), records.begin() + first * 32, records.begin() + (first + count) * 32);
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(ReadFile("trip_X000.SBP"), piece(0, 2));
  EXPECT_EQ(ReadFile("trip_X001.SBP"), piece(2, 2));
  EXPECT_EQ(ReadFile("trip_X002.SBP"), piece(4, 3));
  EXPECT_EQ(ui.memoLines, (std::vector<std::string>{
                              "converting...", "trip_X000.SBP created.", "trip_X001.SBP created.",
                              "trip_X002.SBP created.", "trip.csv CSV file created."}));
  EXPECT_TRUE(ui.opened.empty());
  EXPECT_EQ(ConvertStatisticText(exportCounters), "[Total:9,No Fix:8,Bad:7]");
  EXPECT_EQ(SplitPieceName("trip", 1000), "trip_X1000.SBP");
}

// A log without a header whose first record holds A0h A2h in its
// milliseconds (41,632 ms), where a header holds the frame start: no FDh at
// byte 6, so it is no header, for the table and the export alike.
TEST_F(LogConvert, FrameStartBytesInTheFirstRecordAreNoHeader) {
  UseStandInGpsBabel(kWritingStandIn);
  const std::vector<uint8_t> sailed = sim::BuildSailingLog(5, 601);
  std::vector<sim::LogFix> fixes;
  for (uint32_t i = 0; i < 601; ++i) {
    fixes.push_back(sim::DecodeLogFix(sailed.data() + size_t{i} * 32));
    // Two hours' pause after record 299: two pieces in split mode.
    const int64_t second = i + (i < 300 ? 0 : 7200);
    fixes.back().utc = sim::PackUtc(sim::AddSeconds({2014, 6, 1, 8, 0, 0}, second));
    fixes.back().msec = 0;
  }
  fixes[0].msec = 41632;
  const std::vector<uint8_t> records = test::RecordsOf(fixes);
  ASSERT_EQ(records[2], 0xA0);
  ASSERT_EQ(records[3], 0xA2);
  WriteFile("odd.sbp", records);

  SbpExportOptions options;
  options.splitSbp = true;
  Convert("odd.sbp", options);
  // Each piece holds its records alone, with no "header" in front.
  EXPECT_TRUE(ReadFile("odd_X000.SBP") ==
              std::string(records.begin(), records.begin() + 300 * 32));
  EXPECT_TRUE(ReadFile("odd_X001.SBP") == std::string(records.begin() + 300 * 32, records.end()));

  EXPECT_TRUE(Convert("odd.sbp").everyFileMade);
  auto lines = [](const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  EXPECT_EQ(lines(ReadFile("odd.nmea")), 2u * 601u);
  EXPECT_EQ(lines(ReadFile("odd.plt")), 6u + 601u);
  EXPECT_EQ(ConvertStatisticText(exportCounters), "[Total:601,No Fix:0,Bad:0]");
}

TEST_F(LogConvert, LongLogGoesInBlocksWithOnePltHeader) {
  UseStandInGpsBabel(kWritingStandIn);
  const std::vector<uint8_t> records = sim::BuildSailingLog(5, 5000);
  WriteFile("long.sbp", records);
  EXPECT_TRUE(Convert("long.sbp").everyFileMade);
  auto lines = [](const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
      ++n;
    return n;
  };
  const std::string nmea = ReadFile("long.nmea");
  const std::string plt = ReadFile("long.plt");
  EXPECT_EQ(lines(nmea), 10000u);
  EXPECT_EQ(plt.rfind("OziExplorer"), 0u);  // the header once, at the start
  EXPECT_EQ(lines(plt), 6u + 5000u);
  EXPECT_EQ(ConvertStatisticText(exportCounters), "[Total:5000,No Fix:0,Bad:0]");
  EXPECT_EQ(ui.gaugeMax, 10000u);
  EXPECT_EQ(ui.gaugePosition, 10000u);
  EXPECT_GE(ui.pumps, 4);  // between blocks, the window is served

  // A block is at most 4096 records, whatever it is given.
  std::vector<char> buffer(737536);
  EXPECT_EQ(WriteNmeaBlock(records.data(), 5000, buffer.data()),
            WriteNmeaBlock(records.data(), 4096, buffer.data()));
  EXPECT_EQ(WritePltBlock(records.data(), 5000, buffer.data(), false),
            WritePltBlock(records.data(), 4096, buffer.data(), false));
}

TEST_F(LogConvert, NmeaBlockSkipsAHeaderLeftInIt) {
  std::vector<uint8_t> block = test::SmallLogFile();
  std::vector<char> withHeader(737536), without(737536);
  const size_t n = WriteNmeaBlock(block.data(), 8, withHeader.data());
  EXPECT_EQ(std::string(withHeader.data(), n),
            std::string(without.data(), WriteNmeaBlock(block.data() + 64, 6, without.data())));
  EXPECT_EQ(WriteNmeaBlock(block.data(), 1, withHeader.data()), 0u);
}

using CommaLocaleExport = test::CommaLocale;

TEST_F(CommaLocaleExport, WritersKeepTheDecimalPoint) {
  const std::vector<uint8_t> records = test::RecordsOf(test::SmallLogFixes());
  std::vector<char> buffer(737536);
  const std::string nmea(buffer.data(), WriteNmeaBlock(records.data(), 6, buffer.data()));
  ExpectGolden(nmea, "small.nmea");
  const std::string plt(buffer.data(), WritePltBlock(records.data(), 6, buffer.data(), true));
  ExpectGolden(plt, "small.plt");
}

}  // namespace
}  // namespace zq37
