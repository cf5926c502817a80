// Connecting, identifying and disconnecting, against the simulated watch on
// the virtual clock.
#include "device/connection.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device/device_settings.h"
#include "link/com_port.h"
#include "link/message_ids.h"
#include "link/frame.h"
#include "link/transfer_stop.h"
#include "tests/support/local_times.h"
#include "tests/support/scripted_link.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

// A file in the folder /data, joined with the system's separator.
std::string InData(const std::string& name) {
#ifdef _WIN32
  return "/data\\" + name;
#else
  return "/data/" + name;
#endif
}

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Records what the connection shows; reads the settings as the window does.
struct RecordingView : ConnectionView {
  void ReadSettings() override {
    ++settingsReads;
    ReadDeviceSettings(connection.extendedConfig == 1);
  }
  void ShowDeviceInfo() override {
    pointsLogged = PointsLoggedText(connection.logPointCount, connection.logCapacityBytes);
  }
  void ShowGpsVersion(const std::string& v) override { gpsVersions.push_back(v); }
  void SetCaption(const std::string& c) override { caption = c; }
  void SetProposedFileName(const std::string& f) override { fileName = f; }
  int settingsReads = 0;
  std::string pointsLogged, caption, fileName;
  std::vector<std::string> gpsVersions;
};

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = ConnectionState{};
    currentSettings = DeviceSettings{};
  }
  void TearDown() override {
    CloseComPort(activePort);
    activePort = nullptr;
  }

  // Connects to a watch built from config; the link stays open.
  void Connect(sim::WatchConfig config = {}) {
    link = std::make_unique<test::SimulatedLink>(std::move(config), false);
    ConnectRequest request;
    request.portText = "/dev/ttyACM0";
    request.workingDirectory = "/data";
    request.localTime = test::EndOfJanuary2014;
    ConnectToggle(request, view);
  }

  // Ids of the requests the watch received, in order.
  std::vector<int> RequestIds() const {
    std::vector<int> ids;
    for (const auto& r : link->watch->Requests()) ids.push_back(r[4]);
    return ids;
  }

  std::unique_ptr<test::SimulatedLink> link;
  RecordingView view;
};

TEST_F(ConnectionTest, ConnectShowsIdentityAndProposesAFileName) {
  Connect();
  EXPECT_THAT(
      link->ui.memoLines,
      ElementsAre("Device in MTN mode.", "Detecting device...", "Device sync OK.", "FW:V1.4Z0104O ",
                  "Settings read successfully.",
                  "Log points:1234,Max points:131072,Dev sno:12345,User:kim", "Device connected "));
  EXPECT_TRUE(link->ui.messages.empty());
  EXPECT_EQ(connection.linkConnected, 1);
  EXPECT_NE(activePort, nullptr);
  EXPECT_EQ(view.caption, "ZQ37 UTIL V1.4Z0104O (000012345::kim)");
  EXPECT_EQ(view.fileName, InData("kim_000012345_20140131_235959.sbp"));
  EXPECT_THAT(view.gpsVersions, ElementsAre("NIL", "GN_3.84_3187"));
  EXPECT_EQ(connection.extendedConfig, 0);
  EXPECT_EQ(view.settingsReads, 1);
  // 31, 1, 5/6, 11, 5/5, 67, then the GPS is switched off again (24).
  EXPECT_THAT(RequestIds(), ElementsAre(31, 1, 5, 11, 5, 67, 24));
  EXPECT_EQ(connection.savedPortPath, "/dev/ttyACM0");
  EXPECT_FALSE(link->ui.busy);
  // Six quick answers at 100 ms each (the floor of every wait), the 1500-ms
  // pause, and the 150-ms wait for the GPS-off answer that comes as quickly.
  EXPECT_GE(link->NowMs(), 2100u);
  EXPECT_LT(link->NowMs(), 2500u);

  ConnectToggle(ConnectRequest{}, view);
  EXPECT_EQ(link->ui.memoLines.back(), "Device disconnected.");
  EXPECT_EQ(RequestIds().back(), kMsgEndConnection);
  EXPECT_EQ(connection.linkConnected, 0);
  EXPECT_EQ(activePort, nullptr);
  EXPECT_TRUE(link->ui.messages.empty());
}

TEST_F(ConnectionTest, LostFirstAnswerToPcLinkIsRetried) {
  sim::WatchConfig config;
  config.faults.dropAnswer = 1;
  Connect(config);
  EXPECT_EQ(link->ui.memoLines.front(), "Device in MTN mode..");
  EXPECT_EQ(connection.linkConnected, 1);
}

TEST_F(ConnectionTest, GarbledFirmwareAnswerIsAskedForAgain) {
  // Answers: 31, 1, then the firmware answer with a bad checksum.
  sim::WatchConfig config;
  config.faults.corruptChecksum = 3;
  Connect(config);
  EXPECT_THAT(link->ui.memoLines, Contains("FW:V1.4Z0104O "));
  EXPECT_THAT(link->ui.memoLines, Not(Contains("FW Query Error:Time Out!")));
  EXPECT_EQ(connection.linkConnected, 1);
}

TEST_F(ConnectionTest, SyncFailingTwiceDisconnectsWithABox) {
  sim::WatchConfig config;
  config.faults.stallAfter = 1;  // acknowledges PC-link mode, then silence
  Connect(config);
  EXPECT_THAT(link->ui.memoLines, ElementsAre("Device in MTN mode.", "Detecting device...",
                                              "Device sync failed!", "Device disconnected."));
  EXPECT_THAT(link->ui.messages, ElementsAre("Device not detected, check COM port and try again!"));
  EXPECT_EQ(connection.linkConnected, 0);
  EXPECT_EQ(activePort, nullptr);
  EXPECT_EQ(connection.savedComNumber, 0);
  EXPECT_TRUE(connection.savedPortPath.empty());
}

TEST_F(ConnectionTest, SilentWatchIsAnOpenError) {
  sim::WatchConfig config;
  config.faults.dropAnswer = 1;
  config.faults.stallAfter = 1;  // the first answer is dropped and the rest never come
  Connect(config);
  // The port opened but nothing answered: that is the reason, before the hints.
  EXPECT_THAT(link->ui.memoLines, ElementsAre("USB-MTN Failed !", "Open COM port error!",
                                              HasSubstr("opened, but no watch answered on it"),
                                              "Check if the GPS device is in REZuze mode..",
                                              "Check if the proper com port is selected...",
                                              "Unplug and plug the GPS USB cable again..."));
  EXPECT_THAT(link->ui.messages, ElementsAre("Open COM port error!"));
  EXPECT_EQ(connection.linkConnected, 0);
  EXPECT_EQ(activePort, nullptr);
}

TEST_F(ConnectionTest, FailedStatusQueryDisconnectsWithABox) {
  sim::WatchConfig config;
  config.faults.stallAfter = 4;  // 31, 1, 5/6 and 11 answered, 5/5 not
  Connect(config);
  EXPECT_THAT(link->ui.memoLines,
              ElementsAre("Device in MTN mode.", "Detecting device...", "Device sync OK.",
                          "FW:V1.4Z0104O ", "Settings read successfully.",
                          "Logger Status Query Error:Time Out!", "Device disconnected."));
  EXPECT_THAT(link->ui.messages, ElementsAre("Failed to query configuration"));
  EXPECT_EQ(connection.linkConnected, 0);
}

TEST_F(ConnectionTest, AWatchLostWhileConnectingEndsInOneBoxThatSaysSo) {
  // Gone after the firmware version (the settings read finds no watch), after
  // the settings (the status query), and during the GPS version: whatever
  // step it was, one box, the reason once in the memo, and disconnected.
  for (const uint32_t answers : {3u, 4u, 6u}) {
    SCOPED_TRACE(answers);
    sim::WatchConfig config;
    config.firmwareVersion = "V1.52G";
    config.faults.vanishAfter = answers;
    Connect(config);
    EXPECT_THAT(link->ui.messages, ElementsAre(kWatchGoneMessage));
    EXPECT_EQ(std::count(link->ui.memoLines.begin(), link->ui.memoLines.end(), kWatchGoneLine),
              1);
    EXPECT_EQ(connection.linkConnected, 0);
    EXPECT_EQ(activePort, nullptr);
    TearDown();
    link.reset();  // before the next one is made: it leaves the platform as it found it
    SetUp();
  }
}

// A Cancel while the connect waits for the watch: wherever it comes, the
// connect ends at once with one line and no box, the port closed, and the
// watch asked nothing more. It gets only what lets it go as the connect
// found it: the GPS switched off when the connect had switched it on, and
// the goodbye once it is in PC-link mode. The watch stalls at the step, so
// a connect that waited its waits out would take seconds more.
TEST_F(ConnectionTest, CancelEndsTheConnectAtOnceAndAsksNothingMore) {
  struct Case {
    const char* step;
    uint32_t answers;   // the watch answers this many requests, then stalls
    size_t stopAt;      // Cancel during the wait for this request's answer
    std::vector<int> requests;
  };
  const Case cases[] = {
      {"pc_link", 0, 1, {31}},
      {"sync", 1, 2, {31, 1, kMsgEndConnection}},
      {"firmware", 2, 3, {31, 1, 5, kMsgEndConnection}},
      {"settings", 3, 4, {31, 1, 5, 11, kMsgEndConnection}},
      {"status", 4, 5, {31, 1, 5, 11, 5, kMsgEndConnection}},
      {"gps_version", 5, 6, {31, 1, 5, 11, 5, 67, kMsgEndConnection}},
      {"gps_start", 6, 7, {31, 1, 5, 11, 5, 67, 23, 24, kMsgEndConnection}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    sim::WatchConfig config;
    config.gpsNilAnswers = 100;  // the GPS is started, so its steps are reached
    if (c.answers == 0) config.faults.dropAnswer = 1;
    config.faults.stallAfter = std::max(c.answers, 1u);
    link = std::make_unique<test::SimulatedLink>(std::move(config), false);
    uint64_t stoppedAtMs = 0;
    size_t linesAtStop = 0;
    link->ui.onPump = [&] {
      if (stoppedAtMs != 0 || link->watch->Requests().size() < c.stopAt) return;
      RequestTransferStop(StopCause::kCancel);
      stoppedAtMs = link->NowMs();
      linesAtStop = link->ui.memoLines.size();
    };
    ConnectRequest request;
    request.portText = "/dev/ttyACM0";
    ConnectToggle(request, view);

    ASSERT_NE(stoppedAtMs, 0u);
    EXPECT_THAT(RequestIds(), ElementsAreArray(c.requests));
    EXPECT_THAT(std::vector(link->ui.memoLines.begin() + static_cast<long>(linesAtStop),
                            link->ui.memoLines.end()),
                ElementsAre("Connect cancelled."));
    EXPECT_TRUE(link->ui.messages.empty());
    EXPECT_EQ(connection.linkConnected, 0);
    EXPECT_EQ(activePort, nullptr);
    EXPECT_FALSE(link->ui.busy);
    // The wait in progress, the goodbye and the port's close: well under
    // the shortest wait of a connect (1.5 s).
    EXPECT_LT(link->NowMs() - stoppedAtMs, 500u);
    link.reset();
    SetUp();
  }
}

TEST_F(ConnectionTest, FirmwareWithGReadsTheLongSettingsAgain) {
  sim::WatchConfig config;
  config.firmwareVersion = "1.20G";
  Connect(config);
  EXPECT_EQ(connection.extendedConfig, 1);
  EXPECT_EQ(view.settingsReads, 2);
  EXPECT_EQ(currentSettings.speedAvg, 10);  // only in the long record
}

TEST_F(ConnectionTest, FirmwareWithGInsideItsTextKeepsTheLongRecord) {
  sim::WatchConfig config;
  config.firmwareVersion = "V2.0G15";
  Connect(config);
  EXPECT_EQ(connection.extendedConfig, 1);
  EXPECT_EQ(currentSettings.speedAvg, 10);
}

TEST_F(ConnectionTest, GpsThatStaysNilIsAskedFourTimesThenPoweredOff) {
  sim::WatchConfig config;
  config.gpsNilAnswers = 100;
  Connect(config);
  EXPECT_THAT(RequestIds(), ElementsAre(31, 1, 5, 11, 5, 67, 23, 26, 67, 23, 26, 67, 23, 26, 67,
                                        23, 26, 24));
  EXPECT_THAT(view.gpsVersions, ElementsAre("NIL"));
  EXPECT_EQ(connection.linkConnected, 1);
}

TEST_F(ConnectionTest, GpsVersionIsAwaitedWhileTheGpsStarts) {
  sim::WatchConfig config;
  config.gpsNilAnswers = 3;
  Connect(config);
  EXPECT_THAT(RequestIds(),
              ElementsAre(31, 1, 5, 11, 5, 67, 23, 26, 67, 23, 26, 67, 23, 26, 67, 24));
  EXPECT_THAT(view.gpsVersions, ElementsAre("NIL", "GN_3.84_3187"));
}

TEST_F(ConnectionTest, PointsLoggedShowTheirShareOfTheCapacity) {
  sim::WatchConfig config;
  config.logAreaSize = 2097152;
  Connect(config);
  EXPECT_EQ(connection.logCapacityBytes / 32, 65536u);
  EXPECT_EQ(view.pointsLogged, "1234(1%)");
}

TEST_F(ConnectionTest, LongTextsFromTheWatchAreCut) {
  sim::WatchConfig config;
  config.firmwareVersion = std::string(40, 'F');
  Connect(config);
  EXPECT_EQ(connection.firmwareVersion, std::string(32, 'F'));
}

TEST_F(ConnectionTest, PortThatCannotOpenSaysWhy) {
  link = std::make_unique<test::SimulatedLink>(sim::WatchConfig{}, false);
  platform.openChannel = [](const std::string& name, const std::string&, std::string* why) {
    *why = "No such device " + name + ": the watch is not plugged in.";
    return std::unique_ptr<SerialChannel>();
  };
  ConnectRequest request;
  request.portText = "COM300";
  ConnectToggle(request, view);
  EXPECT_THAT(link->ui.memoLines,
              ElementsAre("Open COM port error!",
                          "No such device COM44: the watch is not plugged in.",
                          "Check if the GPS device is in REZuze mode..",
                          "Check if the proper com port is selected...",
                          "Unplug and plug the GPS USB cable again..."));
  EXPECT_EQ(connection.linkConnected, 0);
}

TEST(ConnectionTexts, PointsLogged) {
  EXPECT_EQ(PointsLoggedText(1234, 2097152), "1234(1%)");
  EXPECT_EQ(PointsLoggedText(65536, 2097152), "65536(100%)");
  EXPECT_EQ(PointsLoggedText(7, 31), "7(0%)");  // no whole point of capacity
  EXPECT_EQ(PointsLoggedText(0, 0), "0(0%)");
}

TEST(ConnectionTexts, GpsVersionField) {
  struct Case {
    const char* answer;
    const char* version;
  };
  const Case cases[] = {
      {"TS2.10,B,GN_3.84_3187", "GN_3.84_3187"},
      {"A,B,C", "C"},
      {"TS2.10,B,NIL", ""},
      {"TS2.10,B,V0000", ""},
      {"TS2.10,B", ""},  // fewer than three fields: not reported yet
      {"TS2.10", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GpsVersionOf(c.answer), c.version) << c.answer;

  std::string first, third;
  SplitFields("ABCDEFGHIJ,x,third", first, 8, third, 4);
  EXPECT_EQ(first, "ABCDEFG");
  // The first field was cut, so the rest of it counts as the second field.
  EXPECT_EQ(third, "x,t");
}

TEST_F(ConnectionTest, HostileUserNameStaysInTheFolderOfTheProposedFile) {
  sim::WatchConfig c;
  c.userName = "../../etc/x";
  Connect(c);
  EXPECT_EQ(view.caption, "ZQ37 UTIL V1.4Z0104O (000012345::../../etc/x)");
  EXPECT_EQ(view.fileName, InData("___.._etc_x_000012345_20140131_235959.sbp"));
}

TEST(ConnectionTexts, FileNamePartOfAUserName) {
  const std::pair<std::string, std::string> cases[] = {
      {"kim", "kim"},
      {"..", "__"},
      {".hidden", "_hidden"},
      {"a/b\\c", "a_b_c"},
      {"tab\there\x7f", "tab_here_"},
      {"<>:\"|?*", "_______"},
      {"caf\xc3\xa9", "caf__"},
      {"J. Doe-2", "J. Doe-2"},
      {"", ""},
  };
  for (const auto& [name, part] : cases) EXPECT_EQ(FileNamePart(name), part) << name;
}

TEST(ConnectionTexts, PortNamesAndStamps) {
  EXPECT_EQ(PortNameToOpen("COM300"), "COM44");
  EXPECT_EQ(PortNameToOpen("COM  5"), "COM5");
  EXPECT_EQ(PortNameToOpen(" /dev/ttyACM0 "), "/dev/ttyACM0");
  const std::tm t = test::EndOfJanuary2014();
  EXPECT_EQ(FormatDateStamp(t, false), "20140131");
  EXPECT_EQ(FormatDateStamp(t, true), "2014-01-31");
  EXPECT_EQ(FormatTimeStamp(t, false), "235959");
  EXPECT_EQ(FormatTimeStamp(t, true), "23:59:59");
  EXPECT_EQ(ProposedLogFileName("/data/", "kim", 12345, t),
            InData("kim_000012345_20140131_235959.sbp"));
}

// An answer of the watch, framed as it sends it.
std::vector<uint8_t> Answer(uint8_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame(payload.size() + kFrameOverhead);
  BuildFrame(id, payload.data(), static_cast<uint16_t>(payload.size()), frame.data(), false);
  return frame;
}

TEST(LoggerStatus, ShortAnswerFailsAndTakesNothingFromEarlierFrames) {
  struct NoView : ConnectionView {
    void ReadSettings() override {}
    void ShowDeviceInfo() override {}
    void ShowGpsVersion(const std::string&) override {}
    void SetCaption(const std::string&) override {}
    void SetProposedFileName(const std::string&) override {}
  } view;
  const std::vector<uint8_t> firmware = Answer(134, {'V', '1', 0});
  // A whole status (7 points, capacity 4096, serial 777, user "ann") fills
  // the receive buffer first.
  const std::vector<uint8_t> whole = {7, 0, 0, 0, 0, 0x10, 0, 0, 0x09, 3, 0, 0, 'a', 'n', 'n', 0};
  for (const std::vector<uint8_t>& shortStatus :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{5, 0, 0, 0, 0, 0x20, 0, 0, 1, 0, 0}}) {
    SCOPED_TRACE(shortStatus.size());
    test::ScriptedLink link;
    connection = ConnectionState{};
    link.ArriveIn(1, firmware);
    link.ArriveIn(150, Answer(133, whole));
    ASSERT_EQ(QueryDeviceInfo(view), 0);
    ASSERT_EQ(connection.deviceSerialNo, 777u);
    connection = ConnectionState{};
    link.ArriveIn(1, firmware);
    link.ArriveIn(150, Answer(133, shortStatus));
    EXPECT_EQ(QueryDeviceInfo(view), 5);
    EXPECT_EQ(link.ui.memoLines.back(), "Logger Status Query Error:Time Out!");
    EXPECT_EQ(connection.deviceSerialNo, 0u);
    EXPECT_EQ(connection.logPointCount, 0u);
    EXPECT_EQ(connection.logCapacityBytes, 0u);
    EXPECT_EQ(connection.deviceUserName, "");
  }
}

}  // namespace
}  // namespace zq37
