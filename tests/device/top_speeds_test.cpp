// The top-ten lists: scaling into the watch's unit, the 22 lines, the file
// ZQ37.SPD and the clear, against the simulated watch on the virtual clock.
#include "device/top_speeds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/device_settings.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<uint8_t>;

// Each case is checked through both ScaleSpeed and SpeedLine, so the scaled integer and its
// printed form must agree.
TEST(TopSpeedLines, ScaleIntoTheWatchsUnit) {
  struct Case {
    uint16_t cmS;
    uint8_t unit;
    int32_t scaled;
    const char* line;  // rank 1
  };
  // The scaled value is in thousandths of the unit. Unit 0 multiplies by 36: 1000 cm/s gives 36000
  // and 65535 gives 2359260. The line cuts the third decimal instead of rounding it, so 22369
  // prints as 22.36 and 1273898 as 1273.89.
  const Case cases[] = {
      {1000, 0, 36000, "1   36.00KMH"},
      {1000, 1, 22369, "1   22.36MPH"},
      {1000, 2, 19438, "1   19.43KTS"},
      // Unit 3 has a name of its own but the factor of km/h.
      {1000, 3, 36000, "1   36.00BPM"},
      // Four digits before the full stop; the decimals are the full value's.
      {65535, 0, 2359260, "1  2359.26KMH"},
      {65535, 2, 1273898, "1  1273.89KTS"},
      {0, 0, 0, "1    0.00KMH"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleSpeed(c.cmS, c.unit), c.scaled) << c.cmS << " unit " << int{c.unit};
    EXPECT_EQ(SpeedLine(1, c.cmS, c.unit), c.line) << c.cmS << " unit " << int{c.unit};
  }
  // A two-digit rank takes one of the padding spaces, so the line keeps rank 1's width of 12
  // characters.
  EXPECT_EQ(SpeedLine(10, 0, 0), "10   0.00KMH");
  // An average line is the speed line followed by "-", the averaging seconds and "S".
  EXPECT_EQ(AverageSpeedLine(1, 1000, 0, 10), "1   36.00KMH-10S");
  // Averaging time never read from a watch with the long settings record.
  EXPECT_EQ(AverageSpeedLine(2, 1000, 1, 0), "2   22.36MPH-0S");
}

// Every test starts from default global settings with an averaging time of 10, which is where
// "-10S" comes from, and gets an empty folder of its own.
class TopSpeedsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    currentSettings = DeviceSettings{};
    currentSettings.speedAvg = 10;
    // The process id and the test name keep runs from sharing a folder, and remove_all clears
    // anything a crashed run left behind.
    folder_ = std::filesystem::temp_directory_path() /
              ("zq37_spd_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Rank 10 of the best list is the largest uint16 value, so it shows the widest speed, 2359.26.
  // The average 950 cm/s gives 950 × 36 = 34200, shown as 34.20.
  static sim::WatchConfig WatchWithLists() {
    sim::WatchConfig config;
    sim::TopSpeeds top;
    top.best = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 65535};
    top.bestAverage = {950, 850, 0, 0, 0, 0, 0, 0, 0, 0};
    config.topSpeeds = top;
    return config;
  }
  // The file is read in binary so its CRLF line ends reach the comparison unchanged.
  std::string SpdFile() const {
    std::ifstream in(folder_ / kTopSpeedsFileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path folder_;
};

TEST_F(TopSpeedsTest, DownloadShowsAndSavesTheTwentyTwoLines) {
  test::SimulatedLink link(WatchWithLists());
  ASSERT_EQ(DownloadTopSpeeds(folder_.string()), kTopSpeedsDone);
  EXPECT_EQ(link.watch->Requests().back(),
            (Bytes{0xA0, 0xA2, 0x01, 0x00, 0x49, 0x49, 0x00, 0xB0, 0xB3}));
  const auto& memo = link.ui.memoLines;
  // There are 23 lines: two headings, ten ranks each, and a closing line. Only the first 22 go
  // into the file, each ended by CRLF.
  ASSERT_EQ(memo.size(), 23u);
  EXPECT_EQ(memo[0], "===TOP 10 MAX SPEED===");
  EXPECT_EQ(memo[1], "1   36.00KMH");
  EXPECT_EQ(memo[10], "10 2359.26KMH");
  EXPECT_EQ(memo[11], "===TOP 10 MAX AVG SPEED===");
  EXPECT_EQ(memo[12], "1   34.20KMH-10S");
  EXPECT_EQ(memo[21], "10   0.00KMH-10S");
  EXPECT_EQ(memo[22], "History Speed saved to ZQ37.SPD");
  std::string expected;
  for (size_t i = 0; i < 22; ++i) expected += memo[i] + "\r\n";
  EXPECT_EQ(SpdFile(), expected);
  EXPECT_THAT(link.ui.messages, IsEmpty());
}

TEST_F(TopSpeedsTest, SecondDownloadReplacesTheFileInTheNewUnit) {
  test::SimulatedLink link(WatchWithLists());
  ASSERT_EQ(DownloadTopSpeeds(folder_.string()), kTopSpeedsDone);
  currentSettings.unit = 1;
  ASSERT_EQ(DownloadTopSpeeds(folder_.string()), kTopSpeedsDone);
  const std::string file = SpdFile();
  std::string expected;
  for (size_t i = 23; i < 45; ++i) expected += link.ui.memoLines[i] + "\r\n";
  EXPECT_EQ(file, expected);
  EXPECT_EQ(file.rfind("===TOP 10 MAX SPEED===\r\n1   22.36MPH\r\n", 0), 0u);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                          std::filesystem::directory_iterator()),
            1);
}

// Both a missing answer and a wrong-length answer must fail before any line is shown or any file
// is created.
TEST_F(TopSpeedsTest, NoOrShortAnswerShowsNothingAndWritesNoFile) {
  for (bool shortAnswer : {false, true}) {
    sim::WatchConfig config = WatchWithLists();
    if (shortAnswer) {
      config.faults.wrongLength = 1;
    } else {
      config.faults.dropAnswer = 1;
    }
    test::SimulatedLink link(config);
    EXPECT_EQ(DownloadTopSpeeds(folder_.string()), kTopSpeedsNoAnswer) << shortAnswer;
    EXPECT_THAT(link.ui.events, IsEmpty()) << shortAnswer;
    EXPECT_FALSE(std::filesystem::exists(folder_ / kTopSpeedsFileName)) << shortAnswer;
  }
}

// The folder's missing subfolder makes the write fail. The 22 lines still appear, the closing line
// turns into the error, and why names the path.
TEST_F(TopSpeedsTest, UnwritableFileLeavesTheLinesWithoutTheClosingOne) {
  test::SimulatedLink link(WatchWithLists());
  std::string why;
  EXPECT_EQ(DownloadTopSpeeds((folder_ / "missing").string(), &why), kTopSpeedsNotSaved);
  ASSERT_EQ(link.ui.memoLines.size(), 23u);
  EXPECT_EQ(link.ui.memoLines[21], "10   0.00KMH-10S");
  EXPECT_EQ(link.ui.memoLines[22].rfind("ZQ37.SPD not saved: ", 0), 0u);
  EXPECT_THAT(why, ::testing::HasSubstr("missing"));
}

// With no queued answer the question is declined and no request reaches the watch.
TEST_F(TopSpeedsTest, ClearAsksFirstAndEmptiesTheLists) {
  test::SimulatedLink link(WatchWithLists());
  const size_t before = link.watch->Requests().size();
  EXPECT_EQ(ClearTopSpeeds(), kTopSpeedsDeclined);
  EXPECT_EQ(link.watch->Requests().size(), before);
  EXPECT_THAT(link.ui.events, ElementsAre("ask:  Clear top 10 speeds?"));

  link.ui.answers = {true};
  EXPECT_EQ(ClearTopSpeeds(), kTopSpeedsDone);
  EXPECT_EQ(link.watch->Requests().back(),
            (Bytes{0xA0, 0xA2, 0x01, 0x00, 0x4A, 0x4A, 0x00, 0xB0, 0xB3}));
  EXPECT_EQ(link.ui.events.back(), "box: Top 10 Speeds cleared successfully.");
  EXPECT_FALSE(link.ui.busy);
  // A download after the clear shows rank 1 at zero.
  ASSERT_EQ(DownloadTopSpeeds(folder_.string()), kTopSpeedsDone);
  EXPECT_EQ(link.ui.memoLines[1], "1    0.00KMH");
}

// Without a port, each call gives one error box and nothing else. A silent watch after
// confirmation gives the failure box and still clears busy.
TEST_F(TopSpeedsTest, FailuresOfTheClear) {
  {
    test::SimulatedLink link({}, /*openPort=*/false);
    EXPECT_EQ(ClearTopSpeeds(), kTopSpeedsNoPort);
    EXPECT_EQ(DownloadTopSpeeds(folder_.string()), kTopSpeedsNoPort);
    EXPECT_THAT(link.ui.events,
                ElementsAre("box: Com port not open Error!", "box: Com port not open Error!"));
  }
  sim::WatchConfig silent;
  silent.faults.dropAnswer = 1;
  test::SimulatedLink link(silent);
  link.ui.answers = {true};
  EXPECT_EQ(ClearTopSpeeds(), kTopSpeedsNotCleared);
  EXPECT_EQ(link.ui.events.back(), "box: Operation failed!");
  EXPECT_FALSE(link.ui.busy);
}

}  // namespace
}  // namespace zq37
