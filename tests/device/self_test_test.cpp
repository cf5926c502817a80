// The production self-test on the simulated watch and the virtual clock, so
// that the operator's pauses and the GPS receiver's 15 s cost nothing.
#include "device/self_test.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device/connection.h"
#include "link/com_port.h"
#include "link/message_ids.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<uint8_t>;

// The boxes as the page starts: the six board items ticked, every offered
// item visible.
SelfTestRequest StartingPage() {
  // Starts from a default request and, for each entry of TestItems, copies the item's own start
  // tick and offered flag into the boxes, so callers get the page before the operator has touched
  // anything.
  SelfTestRequest request;
  for (const TestItem& item : TestItems()) {
    request.boxes.checked[item.tag] = item.checkedAtStart;
    request.boxes.visible[item.tag] = item.offered;
  }
  return request;
}

// Keeps the starting visibility but clears every tick before ticking just the given tags; an empty
// list leaves nothing ticked, and a repeated tag simply ticks the same box again.
SelfTestRequest Only(std::initializer_list<int> tags) {
  SelfTestRequest request = StartingPage();
  request.boxes.checked.fill(false);
  for (int tag : tags) request.boxes.checked[tag] = true;
  return request;
}

// Every state the run painted.
struct RecordingView final : SelfTestView {
  // Keeps every display the run pushes, in order, so tests can compare the first painted state
  // with the settled last one.
  void Show(const SelfTestDisplay& display) override { shown.push_back(display); }
  std::vector<SelfTestDisplay> shown;
};

// Byte 4 of each recorded request is read as its message id; operator[] is unchecked, so every
// recorded request is taken to be at least five bytes long.
std::vector<int> RequestIds(const test::SimulatedLink& link) {
  std::vector<int> ids;
  for (const Bytes& r : link.watch->Requests()) ids.push_back(r[4]);
  return ids;
}

// Milliseconds between the first requests with these ids.
uint64_t MsBetween(const test::SimulatedLink& link, int from, int to) {
  const std::vector<int> ids = RequestIds(link);
  // Finds the first request carrying the id and uses its index into RequestTimesUs, which must run
  // parallel to Requests for the times to match.
  const auto at = [&](int id) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    EXPECT_NE(it, ids.end()) << "request " << id;
    return link.watch->RequestTimesUs().at(static_cast<size_t>(it - ids.begin()));
  };
  // Times are in microseconds and integer division truncates, so a gap of 4,000,999 µs reads as
  // 4000 ms.
  return (at(to) - at(from)) / 1000;
}

TEST(SelfTest, BoardItemsPassAndMakeTheExampleFrame) {
  test::SimulatedLink link;
  // A non-zero serial number is planted so the later check can show that the run clears it.
  connection.deviceSerialNo = 12345;
  SelfTestRequest request = StartingPage();
  // Ticking the buzzer on top of the starting page adds the operator's 2 s pause before the result
  // is awaited.
  request.boxes.checked[kTagBuzzer] = true;
  RecordingView view;
  const SelfTestOutcome out = RunSelfTest(request, view);

  EXPECT_EQ(out.testMask, 0x0500003Bu);
  // The first frame on the wire is compared byte for byte, so any change to how the request is
  // framed shows up here.
  EXPECT_EQ(link.watch->Requests().at(0),
            (Bytes{0xA0, 0xA2, 0x05, 0x00, 0x13, 0x3B, 0x00, 0x00, 0x05, 0x53, 0x00, 0xB0, 0xB3}));
  // Without the GPS signal item the watch sees exactly three requests, in this order.
  EXPECT_THAT(RequestIds(link), ElementsAre(kMsgSelfTest, kMsgBattery, kMsgVersions));
  EXPECT_EQ(out.result, kSelfTestPassed);
  EXPECT_EQ(connection.deviceSerialNo, 0u) << "until the status is read again";
  EXPECT_EQ(out.batteryReading, 423);
  EXPECT_EQ(out.display.batteryText, "423");
  EXPECT_EQ(out.display.verdict, kVerdictPassed);
  for (int tag : {kTagRtc, kTagFlash, kTagMagnetometer, kTagAccelerometer, kTagBattery,
                  kTagGpsRmc, kTagBuzzer}) {
    EXPECT_EQ(out.display.itemColours[tag], TestColour::kGreen) << tag;
  }
  // Items that took no part in the run keep their own colours rather than turning green or grey.
  EXPECT_EQ(out.display.itemColours[kTagLcd], TestColour::kWhite);
  EXPECT_EQ(out.display.itemColours[kTagGpsSnr], TestColour::kWindow);
  // The operator had 2 s for the buzzer before the result was awaited.
  EXPECT_GE(MsBetween(link, kMsgSelfTest, kMsgBattery), 4000u) << "the watch's own test time";

  // Two shown states at least, so that the first (running, grey) and the last (stopped) are
  // different records.
  ASSERT_GE(view.shown.size(), 2u);
  EXPECT_EQ(view.shown.front().verdict, kVerdictIdle);
  EXPECT_TRUE(view.shown.front().running);
  EXPECT_EQ(view.shown.front().itemColours[kTagRtc], TestColour::kGrey);
  EXPECT_FALSE(view.shown.back().running);
  // A run that reached the watch leaves the end steps due.
  EXPECT_TRUE(out.EndStepsDue());
}

TEST(SelfTest, RunsThatStopBeforeTheWatch) {
  {
    test::SimulatedLink link;
    RecordingView view;
    // With only GPS SNR ticked the run counts as having no items, so it stops before sending
    // anything and leaves no end steps.
    const SelfTestOutcome out = RunSelfTest(Only({kTagGpsSnr}), view);
    EXPECT_EQ(out.result, kSelfTestNoItems);
    EXPECT_THAT(link.ui.messages, ElementsAre("No check items selected!"));
    EXPECT_THAT(link.watch->Requests(), IsEmpty());
    EXPECT_FALSE(out.EndStepsDue());
    EXPECT_EQ(view.shown.back().itemColours[kTagGpsSnr], TestColour::kGrey);
    EXPECT_FALSE(view.shown.back().verdict.has_value()) << "the last verdict stays";
  }
  {
    // The link is built with its port left closed, so the run stops at the port check and shows
    // the port message box.
    test::SimulatedLink closed({}, /*openPort=*/false);
    RecordingView view;
    EXPECT_EQ(RunSelfTest(StartingPage(), view).result, kSelfTestNoPort);
    EXPECT_THAT(closed.ui.messages, ElementsAre("Com Port Error!"));
    EXPECT_EQ(view.shown.back().verdict, kVerdictIdle);
  }
  {
    test::SimulatedLink link;
    SelfTestRequest request = StartingPage();
    request.boxes.checked[kTagGpsSnr] = true;
    // An unreadable SNR threshold rejects the run before any request; contrast the abort text "x",
    // which falls back to a default wait.
    request.snrMinText = "forty";
    RecordingView view;
    EXPECT_EQ(RunSelfTest(request, view).result, kSelfTestBadThreshold);
    EXPECT_THAT(link.watch->Requests(), IsEmpty());
  }
}

TEST(SelfTest, MissingAnswersShowTheRedPicture) {
  struct Case {
    const char* name;
    // The second field of each case is the position of the answer that is dropped.
    uint32_t dropAnswer;  // 1: the acknowledgement, 2: the result
    int result;
    const char* box;
  };
  for (const Case& c : {Case{"no acknowledgement", 1, kSelfTestNotAcknowledged, "BIT Timeout Error"},
                        Case{"no result", 2, kSelfTestNoResult, "BIT timeout abort!"}}) {
    sim::WatchConfig config;
    config.faults.dropAnswer = c.dropAnswer;
    test::SimulatedLink link(config);
    RecordingView view;
    const SelfTestOutcome out = RunSelfTest(StartingPage(), view);
    EXPECT_EQ(out.result, c.result) << c.name;
    EXPECT_THAT(link.ui.messages, ElementsAre(c.box)) << c.name;
    EXPECT_EQ(out.display.verdict, kVerdictNoAnswer) << c.name;
    EXPECT_EQ(out.display.itemColours[kTagRtc], TestColour::kGrey) << c.name;
    // A missing acknowledgement or result stops the run before the battery and version requests.
    EXPECT_THAT(RequestIds(link), ElementsAre(kMsgSelfTest)) << c.name;
    EXPECT_TRUE(out.EndStepsDue()) << c.name;
    // The busy flag is cleared on these failure paths too.
    EXPECT_FALSE(link.ui.busy) << c.name;
  }
}

TEST(SelfTest, FailedItemTurnsYellowAndItsBoxRed) {
  sim::WatchConfig config;
  config.selfTestFailBits = 0x08;  // the flash id
  test::SimulatedLink link(config);
  RecordingView view;
  const SelfTestOutcome out = RunSelfTest(StartingPage(), view);
  EXPECT_EQ(out.result, kSelfTestItemFailed);
  EXPECT_EQ(out.display.verdict, kVerdictFailed);
  EXPECT_EQ(out.display.itemColours[kTagFlash], TestColour::kRed);
  EXPECT_EQ(out.display.itemColours[kTagRtc], TestColour::kGreen);
  // An item failing the watch's test colours its box but raises no message box, unlike the
  // timeouts.
  EXPECT_THAT(link.ui.messages, IsEmpty());
}

TEST(SelfTest, OperatorPausesComeBeforeTheResultWait) {
  struct Case {
    std::initializer_list<int> tags;
    uint64_t pauseMs;
  };
  const Case cases[] = {
      {{kTagRtc}, 0},
      {{kTagTouchKeys}, 6000},
      {{kTagBuzzer}, 2000},
      {{kTagLcd}, 4000},
      {{kTagTouchKeys, kTagBuzzer, kTagLcd}, 12000},
  };
  for (const Case& c : cases) {
    sim::WatchConfig config;
    // With the result ready after 100 ms, the gap to the battery request measures only the
    // operator pauses; the last case shows they add up: 6000 + 2000 + 4000 = 12000 ms.
    config.selfTestMs = 100;  // the result is there long before the pauses end
    test::SimulatedLink link(config);
    RecordingView view;
    EXPECT_EQ(RunSelfTest(Only(c.tags), view).result, kSelfTestPassed);
    const uint64_t gap = MsBetween(link, kMsgSelfTest, kMsgBattery);
    EXPECT_GE(gap, c.pauseMs) << c.pauseMs;
    // 400 ms of slack above the pause allows for the requests and answers themselves.
    EXPECT_LT(gap, c.pauseMs + 400) << c.pauseMs;
  }
}

TEST(SelfTest, ResultWaitComesFromEditAbort) {
  struct Case {
    const char* abort;
    uint64_t waitMs;
  };
  // 3 s is raised to the least the watch needs; 100 s does not fit the wait count.
  for (const Case& c : {Case{"3", 6000}, Case{"12", 12000}, Case{"100", 65535}, Case{"x", 6000}}) {
    // The abort text is read as seconds: "12" gives 12 × 1000 = 12000 ms, "100" would give 100000
    // and is capped at 65535, and text without a number takes the 6000 ms floor.
    EXPECT_EQ(ResultWaitCount(c.abort), c.waitMs) << c.abort;
    sim::WatchConfig config;
    config.faults.dropAnswer = 2;  // the result
    test::SimulatedLink link(config);
    SelfTestRequest request = StartingPage();
    request.abortText = c.abort;
    RecordingView view;
    EXPECT_EQ(RunSelfTest(request, view).result, kSelfTestNoResult);
    // With the result dropped the run ends only when the wait runs out, so the time from the first
    // request to the end is the wait itself.
    const uint64_t sent = link.watch->RequestTimesUs().at(0) / 1000;
    EXPECT_GE(link.NowMs() - sent, c.waitMs) << c.abort;
    EXPECT_LT(link.NowMs() - sent, c.waitMs + 400) << c.abort;
  }
}

TEST(SelfTest, GpsSignalIsJudged15SecondsAfterTheReceiverStarted) {
  for (const char* threshold : {"40", "50"}) {
    test::SimulatedLink link;  // SNR 44 once the receiver has warmed up (8 s)
    SelfTestRequest request = StartingPage();
    request.boxes.checked[kTagGpsSnr] = true;
    request.snrMinText = threshold;
    RecordingView view;
    const SelfTestOutcome out = RunSelfTest(request, view);
    // The receiver is started before the self-test, and its signal is read only after the battery
    // request, so the watch's own test time covers most of the 15 s.
    EXPECT_THAT(RequestIds(link), ElementsAre(kMsgGpsSignalStart, kMsgSelfTest, kMsgBattery,
                                              kMsgGpsSignal, kMsgVersions));
    EXPECT_GE(MsBetween(link, kMsgGpsSignalStart, kMsgGpsSignal), 15000u);
    EXPECT_LT(MsBetween(link, kMsgGpsSignalStart, kMsgGpsSignal), 15500u);
    // Ticking GPS SNR sets the signal bit in the mask sent to the watch.
    EXPECT_EQ(out.testMask & kGpsSignalBit, kGpsSignalBit);
    EXPECT_EQ(out.display.snrText, "44");
    EXPECT_EQ(out.display.satelliteText, "17");
    // The SNR of 44 passes a threshold of 40 and fails one of 50, and the overall verdict follows
    // the item.
    const bool strong = std::string(threshold) == "40";
    EXPECT_EQ(out.display.itemColours[kTagGpsSnr], strong ? TestColour::kGreen : TestColour::kRed);
    EXPECT_EQ(out.display.verdict, strong ? kVerdictPassed : kVerdictFailed);
  }
}

TEST(SelfTest, BatteryIsJudgedAgainstTheLeadingDigitsOfItsBoxes) {
  struct Case {
    const char* standard;
    const char* tolerance;
    uint16_t reading;
    bool passes;
  };
  const Case cases[] = {
      {"423x", "6x", 423, true},  {"423x", "6x", 417, true}, {"423x", "6x", 429, true},
      {"423x", "6x", 416, false}, {"423x", "6x", 430, false},
      {"x", "6x", 423, false},  // no digits: the standard is 0
      {" 400", "30", 423, true},
  };
  for (const Case& c : cases) {
    sim::WatchConfig config;
    config.batteryCentivolts = c.reading;
    test::SimulatedLink link(config);
    SelfTestRequest request = Only({kTagBattery});
    request.batteryStandardText = c.standard;
    request.batteryToleranceText = c.tolerance;
    RecordingView view;
    const SelfTestOutcome out = RunSelfTest(request, view);
    EXPECT_EQ(out.result == kSelfTestPassed, c.passes) << c.standard << " " << c.reading;
    EXPECT_EQ(out.display.itemColours[kTagBattery], c.passes ? TestColour::kGreen : TestColour::kRed);
  }
  EXPECT_EQ(LeadingNumber("423x"), 423);
  EXPECT_EQ(LeadingNumber("6x"), 6);
  EXPECT_EQ(LeadingNumber(""), 0);
}

TEST(SelfTest, VersionsAreSplitAndCompared) {
  sim::WatchConfig config;
  // The answer is split at commas: the first field is the touch-sensor version and the third the
  // GPS version, and the middle field is not shown.
  config.versionsText = "V2,x,GPS 1.2";
  test::SimulatedLink link(config);
  SelfTestRequest request = Only({kTagGpsRmc});
  request.gpsVersionExpected = "";  // an empty text is in every version
  request.tsVersionExpected = "V3";
  RecordingView view;
  const SelfTestOutcome out = RunSelfTest(request, view);
  EXPECT_EQ(out.tsVersion, "V2");
  EXPECT_EQ(out.gpsVersion, "GPS 1.2");
  EXPECT_EQ(out.display.tsVersionText, "V2");
  EXPECT_EQ(out.display.gpsVersionText, "GPS 1.2");
  EXPECT_EQ(out.display.gpsVersionColour, TestColour::kGreen);
  // "V3" is not contained in "V2", so the touch-sensor box turns red.
  EXPECT_EQ(out.display.tsVersionColour, TestColour::kRed);
  EXPECT_EQ(out.result, kSelfTestPassed) << "the versions colour their boxes only";
  // While the answer was awaited both boxes were yellow.
  EXPECT_EQ(view.shown.at(view.shown.size() - 2).gpsVersionColour, TestColour::kYellow);

  // Touch keys alone judge only the touch-sensor version; no answer leaves both yellow.
  sim::WatchConfig silent;
  silent.faults.stallAfter = 2;  // silent after the acknowledgement and the result
  test::SimulatedLink mute(silent);
  // The view from the first run is reused; its records are not checked again here.
  const SelfTestOutcome none = RunSelfTest(Only({kTagTouchKeys}), view);
  EXPECT_FALSE(none.versionsAnswered);
  EXPECT_EQ(none.display.gpsVersionColour, TestColour::kYellow);
  EXPECT_EQ(none.display.tsVersionColour, TestColour::kYellow);
  // With the battery answer stalled the battery box shows 0.
  EXPECT_EQ(none.display.batteryText, "0");
}

}  // namespace
}  // namespace zq37
