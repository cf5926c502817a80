// A real consumer reads our files back: GPSBabel takes the NMEA file and the
// PLT track and must find every point where the log has it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "export/sbp_export.h"
#include "link/program_run.h"
#include "logdata/sbp_record.h"
#include "sim/sailing_session.h"
#include "tests/export/scratch_folder.h"
#include "tests/support/recording_ui.h"

namespace zq37 {
namespace {

struct Point {
  double lat = 0;
  double lon = 0;
};

// The track points GPSBabel reads from `file` in `format`, through its GPX
// output (nine decimals, so that its own rounding does not count).
std::vector<Point> ReadBack(const std::string& format, const std::string& file) {
  ProgramRun run;
  run.arguments = {"gpsbabel", "-t", "-i", format, "-f", file, "-o", "gpx", "-F", file + ".gpx"};
  run.environment = {{"TZ", "UTC"}};
  const ProgramResult result = RunProgram(run);
  EXPECT_TRUE(result.Succeeded()) << result.output;
  const std::string gpx = test::ScratchFolder::ReadFile(file + ".gpx");
  std::vector<Point> points;
  const std::string latKey = "<trkpt lat=\"", lonKey = "\" lon=\"";
  for (size_t at = gpx.find(latKey); at != std::string::npos; at = gpx.find(latKey, at + 1)) {
    const size_t lat = at + latKey.size();
    const size_t lon = gpx.find(lonKey, lat) + lonKey.size();
    points.push_back({std::stod(gpx.substr(lat)), std::stod(gpx.substr(lon))});
  }
  return points;
}

using ReadBackTest = test::ScratchFolder;

TEST_F(ReadBackTest, GpsBabelFindsEveryPointOfOurNmeaAndPltFiles) {
  ASSERT_TRUE(test::GpsBabelInstalled()) << "gpsbabel is needed: run scripts/setup";
  UseStandInGpsBabel("exit 0");  // the export's own runs are not what is tested here
  const uint32_t count = 600;
  const std::vector<uint8_t> log = sim::BuildSailingLog(11, count);
  WriteFile("sail.sbp", log);
  test::RecordingUi ui;
  RunSbpExport("sail.sbp", {}, ui);
  setenv("PATH", savedPath_.c_str(), 1);

  for (const auto& [format, file] :
       {std::pair{"nmea", "sail.nmea"}, std::pair{"ozi", "sail.plt"}}) {
    const std::vector<Point> points = ReadBack(format, file);
    ASSERT_EQ(points.size(), count) << format;
    for (uint32_t i = 0; i < count; ++i) {
      const SbpRecord record = DecodeSbpRecord(log.data() + size_t{i} * 32);
      ASSERT_NEAR(points[i].lat, record.lat * 1e-7, 1e-6) << format << " point " << i;
      ASSERT_NEAR(points[i].lon, record.lon * 1e-7, 1e-6) << format << " point " << i;
    }
  }
}

}  // namespace
}  // namespace zq37
