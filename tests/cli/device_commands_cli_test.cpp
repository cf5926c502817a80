// The watch's top speeds, points of interest, settings, user name and power
// off as zq37 commands on the built-in simulated watch: output, files and
// exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sim/sim_process.h"
#include "tests/cli/zq37_in_own_folder.h"

namespace {

using zq37::test::CliRun;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class DeviceCommands : public zq37::test::Zq37InOwnFolder {};

TEST_F(DeviceCommands, Top10PrintsTheLinesAndWritesZq37Spd) {
  const CliRun run = Zq37("top10 --simulate");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const size_t from = run.out.find("===TOP 10 MAX SPEED===\n");
  const size_t to = run.out.find("History Speed saved to ZQ37.SPD\n");
  ASSERT_NE(from, std::string::npos) << run.out;
  ASSERT_NE(to, std::string::npos) << run.out;
  std::string lines = run.out.substr(from, to - from);
  std::string crlf;
  for (char c : lines) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ifstream file(folder_ / "ZQ37.SPD", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), crlf);
  EXPECT_TRUE(Has(lines, "===TOP 10 MAX AVG SPEED===\n1  "));
}

TEST_F(DeviceCommands, Top10ClearAsksFirst) {
  const CliRun run = Zq37("top10 --clear --simulate");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Has(run.err, "Clear top 10 speeds? No")) << run.err;
  const CliRun yes = Zq37("top10 --clear --yes --simulate");
  EXPECT_EQ(yes.status, 0) << yes.out << yes.err;
  EXPECT_TRUE(Has(yes.err, "Top 10 Speeds cleared successfully.")) << yes.err;
}

TEST_F(DeviceCommands, SettingsShowsSetsAndResets) {
  const CliRun show = Zq37("settings --simulate");
  EXPECT_EQ(show.status, 0) << show.out << show.err;
  EXPECT_TRUE(Has(show.out,
                  "LOGGING=1HZ\nMIN_SPEED=0\nUNIT=KM\nGMT=+00:00\nSPEED_AVG=10S\n"
                  "SPD_GENIE=0\nACTION_SPD=SPEED\nSPD_FONT=SMALL\nSPD_HISTORY=OFF\n"
                  "SCROLL_SEC=1 SEC\nDevice disconnected."))
      << show.out;

  const CliRun set =
      Zq37("settings --set logging=SMART GMT=+13:00 min_speed=5 SCROLL_SEC=2.5sec --simulate");
  EXPECT_EQ(set.status, 0) << set.out << set.err;
  EXPECT_TRUE(Has(set.out, "Settings updated successfully.\n")) << set.out;

  const CliRun reset = Zq37("settings --reset --simulate");
  EXPECT_EQ(reset.status, 1) << reset.out << reset.err;
  EXPECT_TRUE(Has(reset.err, "Reset the watch's settings to the factory values? No"));
  // The window shows the reset's line in a box and logs it too: here it is
  // one line, wherever the two streams go.
  const CliRun resetYes = Zq37("settings --reset --yes --simulate");
  EXPECT_EQ(resetYes.status, 0) << resetYes.out << resetYes.err;
  EXPECT_EQ(Count(resetYes.out + resetYes.err, "Settings reset successfully."), 1u)
      << resetYes.out << resetYes.err;
  EXPECT_TRUE(Has(resetYes.err, "Settings reset successfully.\n")) << resetYes.err;
  EXPECT_TRUE(Has(resetYes.out, "Settings read successfully.\nLOGGING=1HZ\n")) << resetYes.out;
}

// A watch whose firmware keeps the 4-byte record: the other six cannot be set.
TEST_F(DeviceCommands, SettingsTheFirmwareDoesNotKeepAreNotSent) {
  zq37::sim::SimProcess watch(ZQ37_SIM_PROGRAM, {"--firmware", "V1.4Z0104O", "--bps", "46080"});
  ASSERT_FALSE(watch.Path().empty());
  const CliRun show = Zq37("settings --port " + watch.Path());
  EXPECT_EQ(show.status, 0) << show.out << show.err;
  EXPECT_TRUE(Has(show.err, "keeps only LOGGING, MIN_SPEED, UNIT and GMT")) << show.err;
  const CliRun longForm = Zq37("settings --set UNIT=NM SPEED_AVG=20s --port " + watch.Path());
  EXPECT_EQ(longForm.status, 1) << longForm.out << longForm.err;
  EXPECT_TRUE(Has(longForm.err, "SPEED_AVG is not kept by this watch's firmware")) << longForm.err;
  EXPECT_FALSE(Has(longForm.out, "Settings updated")) << longForm.out;
}

TEST_F(DeviceCommands, WrongUsageWakesNoWatch) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"settings --set MIN_SPEED=16", "MIN_SPEED: '16' is not one of 0, 1, 2, 3"},
      {"settings --set SCROLL_SEC=3", "is not one of 1 SEC, 1.5 SEC, 2 SEC, 2.5SEC"},
      {"settings --set COLOUR=red", "unknown setting 'COLOUR'"},
      {"settings --set GMT", "'GMT' is not NAME=VALUE"},
      {"settings --set GMT=+01:00 gmt=+02:00", "GMT is given twice"},
      {"settings --set LOGGING=OFF --reset", "not both"},
      {"settings LOGGING=OFF", "unexpected argument"},
      {"poi get 5", "numbered 1 to 4"},
      {"poi set 1 91,0", "is not LAT,LON"},
      {"poi set 1", "poi set needs SLOT LAT,LON"},
      {"poi delete", "needs the SLOT numbers"},
      {"poi move 1", "unknown poi action"},
      {"poi set 1 1,1 --csv", "--csv goes with poi get"},
      {"username abcdefghijklmnop", "Username format Error(1~15 char)!"},
  };
  for (const Case& c : cases) {
    const CliRun run = Zq37(std::string(c.args) + " --simulate");
    EXPECT_EQ(run.status, 2) << c.args << "\n" << run.out << run.err;
    EXPECT_TRUE(Has(run.err, c.says)) << c.args << "\n" << run.err;
    // The hint names the command's own help.
    const std::string command = std::string(c.args).substr(0, std::string(c.args).find(' '));
    EXPECT_TRUE(Has(run.err, "\nTry 'zq37 " + command + " --help'.\n")) << c.args << run.err;
    EXPECT_EQ(run.out, "") << c.args;  // not even a connection
  }
  // Wrong usage is told as such even when there is no watch to talk to.
  const CliRun noPort = Zq37("settings --set UNIT=furlongs");
  EXPECT_EQ(noPort.status, 2) << noPort.err;
  EXPECT_TRUE(Has(noPort.err, "UNIT: 'furlongs' is not one of KM, MI, NM")) << noPort.err;
}

TEST_F(DeviceCommands, PoiGetSetAndDelete) {
  // Each slot with its number; the fourth holds no point (the watch answers
  // 0,0, a place in the Gulf of Guinea, for it).
  const CliRun get = Zq37("poi get --simulate");
  EXPECT_EQ(get.status, 0) << get.out << get.err;
  EXPECT_TRUE(Has(get.out,
                  "Device connected \n"
                  "POI#1: 36.0131000,-5.6098000\nPOI#2: 36.0178000,-5.6047000\n"
                  "POI#3: 36.0052000,-5.6205000\nPOI#4: empty\nDevice disconnected."))
      << get.out;
  const CliRun two = Zq37("poi get 2 --simulate");
  EXPECT_TRUE(Has(two.out, "Device connected \nPOI#2: 36.0178000,-5.6047000\nDevice disconnected."))
      << two.out;
  // The machine form is the CSV alone; the connection's lines go aside.
  const CliRun csv = Zq37("poi get 4 2 --csv --simulate");
  EXPECT_EQ(csv.status, 0) << csv.out << csv.err;
  EXPECT_EQ(csv.out, "slot,latitude,longitude\n2,36.0178000,-5.6047000\n4,,\n");
  EXPECT_TRUE(Has(csv.err, "Device connected \n")) << csv.err;
  const CliRun set = Zq37("poi set 4 -33.5012345,18.4 --simulate");
  EXPECT_EQ(set.status, 0) << set.out << set.err;
  EXPECT_TRUE(Has(set.out, "POI#4(-33.5012345,18.4000000) uploaded successfully.\n")) << set.out;
  const CliRun del = Zq37("poi delete 1 3 --simulate");
  EXPECT_EQ(del.status, 1);
  EXPECT_TRUE(Has(del.err, "Delete POI#1, POI#3? No")) << del.err;
  const CliRun delYes = Zq37("poi delete 1 3 --yes --simulate");
  EXPECT_EQ(delYes.status, 0) << delYes.out << delYes.err;
  EXPECT_TRUE(Has(delYes.out, "POI#1 deleted successfully.\nPOI#3 deleted successfully.\n"));
}

TEST_F(DeviceCommands, UserNameAndPowerOff) {
  const CliRun name = Zq37("username ' a n n ' --simulate");
  EXPECT_EQ(name.status, 0) << name.out << name.err;
  EXPECT_TRUE(Has(name.out, "Username updated successfully.\n")) << name.out;
  const CliRun off = Zq37("power-off --simulate");
  EXPECT_EQ(off.status, 0) << off.out << off.err;
  EXPECT_TRUE(Has(off.out,
                  "Poweroff device...\nDevice off OK.\nDevice disconnected.\n"
                  "Remove USB Cable now.\n"))
      << off.out;
}

TEST_F(DeviceCommands, TracksDownloadConvertEraseAndARefusedUpload) {
  for (const char* wrong : {"tracks", "tracks frobnicate", "tracks erase", "tracks erase 5",
                            "tracks convert a b", "tracks download x"}) {
    EXPECT_EQ(Zq37(std::string(wrong) + " --simulate").status, 2) << wrong;
  }
  const auto read = [&](const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The NMEA file of track t, with the time the run's output gives Track#1's.
  const auto nmeaOf = [](const CliRun& run, int t) {
    const size_t at = run.out.find("--> TRK0_");
    return at == std::string::npos ? std::string("none")
                                   : "TRK" + std::to_string(t) + run.out.substr(at + 8, 12);
  };

  const CliRun download = Zq37("tracks download --simulate");
  ASSERT_EQ(download.status, 0) << download.out << download.err;
  EXPECT_TRUE(Has(download.out, "Tracks downloaded successfully (ZQ19_TRK_64KB.bin).\n"));
  // The simulated watch's fourth track is empty: no file, and a line says so.
  EXPECT_TRUE(Has(download.out, "Track#4 has no points: no file made.\n")) << download.out;
  EXPECT_FALSE(std::filesystem::exists(folder_ / nmeaOf(download, 3)));
  EXPECT_TRUE(std::filesystem::exists(folder_ / nmeaOf(download, 2)));
  EXPECT_TRUE(Has(download.out, "TRK To RMC/GPX/KML conversion completed.\nDevice disconnected.\n"));
  EXPECT_EQ(read("ZQ19_TRK_64KB.bin").size(), 65536u);
  const std::string track2 = nmeaOf(download, 1);
  ASSERT_FALSE(track2.empty()) << download.out;
  EXPECT_TRUE(Has(read(track2 + ".kml"), "<name>kim_000012345_TRK_1</name>"));

  // Converting needs no watch; the owner is then unknown.
  std::filesystem::remove(folder_ / (track2 + ".kml"));
  const CliRun convert = Zq37("tracks convert");
  EXPECT_EQ(convert.status, 0) << convert.out << convert.err;
  EXPECT_TRUE(Has(read(nmeaOf(convert, 1) + ".kml"), "<name>username_000000000_TRK_1</name>"));

  const CliRun eraseNo = Zq37("tracks erase 2 --simulate");
  EXPECT_EQ(eraseNo.status, 1);
  // A question on the command line begins with its first word.
  EXPECT_TRUE(eraseNo.err.starts_with("Delete Track#2? No")) << eraseNo.err;
  EXPECT_FALSE(Has(eraseNo.out, "deleted")) << eraseNo.out;
  const CliRun erase = Zq37("tracks erase 2 --yes --simulate");
  EXPECT_EQ(erase.status, 0) << erase.out << erase.err;
  EXPECT_TRUE(Has(erase.out, "Track 2 deleted.\n.........\n")) << erase.out;
  EXPECT_TRUE(Has(erase.out, "Track#2 has no points: no file made.\n")) << erase.out;
  EXPECT_FALSE(std::filesystem::exists(folder_ / nmeaOf(erase, 1)));

  // The image is looked at before the watch is woken: a wrong name never
  // reaches the question that replaces all four tracks.
  const CliRun missing = Zq37("tracks upload --simulate");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Has(missing.err, "ZQ19_TRK_64KB_X.BIN: no such file.")) << missing.err;
  EXPECT_FALSE(Has(missing.err, "Replace all four tracks")) << missing.err;
  EXPECT_EQ(missing.out, "");  // no connection
  std::ofstream(folder_ / "short.bin", std::ios::binary) << std::string(65535, '\xff');
  const CliRun wrongSize = Zq37("tracks upload short.bin --yes --simulate");
  EXPECT_EQ(wrongSize.status, 1);
  EXPECT_TRUE(Has(wrongSize.err, "short.bin is not a track image: an image is a file of exactly "
                                 "65536 bytes"))
      << wrongSize.err;
  EXPECT_EQ(wrongSize.out, "");
  // A file of the right size that is no track memory: the first 64 KiB of
  // an SBP log.
  const CliRun log = Zq37("download --simulate --no-library -o log.sbp");
  ASSERT_EQ(log.status, 0) << log.out << log.err;
  std::string logBytes = read("log.sbp");
  while (logBytes.size() < 65536) logBytes += logBytes;
  std::ofstream(folder_ / "log64k.bin", std::ios::binary) << logBytes.substr(0, 65536);
  const CliRun notTracks = Zq37("tracks upload log64k.bin --yes --simulate");
  EXPECT_EQ(notTracks.status, 1);
  EXPECT_TRUE(Has(notTracks.err, "log64k.bin is not a track image: its track tables do not "
                                 "begin with points of a real time"))
      << notTracks.err;
  EXPECT_EQ(notTracks.out, "");
}

// A whole upload (290 acknowledged blocks at a watch's pace, about half a
// minute): one success line, and no progress counts in a pipe.
TEST_F(DeviceCommands, TracksUploadSaysWhatItWroteAndDrawsNoProgressIntoPipes) {
  const CliRun download = Zq37("tracks download --simulate");
  ASSERT_EQ(download.status, 0) << download.out << download.err;
  std::filesystem::copy_file(folder_ / "ZQ19_TRK_64KB.bin", folder_ / "ZQ19_TRK_64KB_X.BIN");
  const CliRun upload = Zq37("tracks upload --yes --simulate");
  ASSERT_EQ(upload.status, 0) << upload.out << upload.err;
  EXPECT_TRUE(Has(upload.out, "Start uploading(65536 bytes)...\n")) << upload.out;
  EXPECT_TRUE(Has(upload.out, "\nUpload done: 65536 bytes, 3 tracks.\n")) << upload.out;
  EXPECT_FALSE(Has(upload.out, "/65536)")) << upload.out;
  EXPECT_FALSE(Has(upload.err, "/65536)")) << upload.err;
}

}  // namespace
