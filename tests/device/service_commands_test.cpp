// The single service commands on the simulated watch: what each sends, what
// it logs, and when it ends the connection.
#include "device/service_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/com_port.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<uint8_t>;

// As in the self-test tests, byte 4 of each recorded request is taken as its message id.
std::vector<int> RequestIds(const test::SimulatedLink& link) {
  std::vector<int> ids;
  for (const Bytes& r : link.watch->Requests()) ids.push_back(r[4]);
  return ids;
}

// The front end's disconnect, as the tests see it: a memo line and a closed port.
Disconnect RecordedDisconnect(test::SimulatedLink& link) {
  // The lambda captures the link by reference, so it may run only while that link lives; it logs a
  // marker line, then closes the global port and nulls it, so tests can see both when it ran and
  // its effect.
  return [&link] {
    link.ui.AppendMemoLine("<disconnect>");
    CloseComPort(activePort);
    activePort = nullptr;
  };
}

TEST(ServiceCommands, EachSendsItsIdAndLogsItsLine) {
  struct Case {
    ServiceCommand command;
    int id;
    const char* success;
    const char* failure;
  };
  const Case cases[] = {
      {ServiceCommand::kNmeaOn, 21, "GPS2VCOM ON...", "GPS2VCOM on set failed!"},
      {ServiceCommand::kNmeaOff, 22, "GPS2VCOM OFF...", "GPS2VCOM off set failed!"},
      {ServiceCommand::kGpsPowerOn, 23, "GPS PWR On...", "GPS PWR on failed!"},
      {ServiceCommand::kGpsPowerOff, 24, "GPS PWR Off...", "GPS PWR off failed!"},
      {ServiceCommand::kLinkDebug, 27, "REZuze debug flag on ...", "REZuze Debug flag failed!"},
  };
  for (const Case& c : cases) {
    sim::WatchConfig dropSecond;
    // Dropping the second answer makes the first call succeed and the second go unacknowledged, so
    // one link shows both log lines.
    dropSecond.faults.dropAnswer = 2;
    test::SimulatedLink link(dropSecond);
    EXPECT_EQ(RunServiceCommand(c.command), kServiceDone);
    EXPECT_EQ(RunServiceCommand(c.command), kServiceNotAcknowledged);
    // The frame embeds the command's id twice, so the last frame sent proves which command went
    // out.
    EXPECT_EQ(link.watch->Requests().back(),
              (Bytes{0xA0, 0xA2, 0x01, 0x00, uint8_t(c.id), uint8_t(c.id), 0x00, 0xB0, 0xB3}));
    EXPECT_THAT(link.ui.memoLines, ElementsAre(c.success, c.failure));
    // Neither a success nor an unacknowledged command closes the port.
    EXPECT_NE(activePort, nullptr);
  }
  test::SimulatedLink closed({}, /*openPort=*/false);
  // With no open port the command raises no event at all: no memo line and no message box.
  EXPECT_EQ(RunServiceCommand(ServiceCommand::kNmeaOn), kServiceNoPort);
  EXPECT_THAT(closed.ui.events, IsEmpty());
}

TEST(ServiceCommands, ColdStartIsSentEvenWhenNmeaIsNotAcknowledged) {
  sim::WatchConfig dropFirst;
  dropFirst.faults.dropAnswer = 1;
  test::SimulatedLink link(dropFirst);
  // The NMEA request goes unanswered, yet the cold start is still sent, and the port is then
  // closed.
  EXPECT_EQ(ColdStartGps(RecordedDisconnect(link)), kServiceDone);
  EXPECT_THAT(RequestIds(link), ElementsAre(21, 25));
  EXPECT_THAT(link.ui.memoLines,
              ElementsAre("GPS2VCOM on set failed!", "GPS Cold Start...",
                          "GPS/NMEA enabled,closing COM port...", "<disconnect>"));
}

TEST(ServiceCommands, ColdStartNotAcknowledgedKeepsTheConnection) {
  sim::WatchConfig dropSecond;
  dropSecond.faults.dropAnswer = 2;
  test::SimulatedLink link(dropSecond);
  EXPECT_EQ(ColdStartGps(RecordedDisconnect(link)), kServiceNotAcknowledged);
  // The cold start going unanswered stops the sequence before the disconnect, so the port stays
  // open.
  EXPECT_THAT(link.ui.memoLines, ElementsAre("GPS2VCOM ON...", "GPS Cold Start failed!"));
  EXPECT_NE(activePort, nullptr);
}

TEST(ServiceCommands, RebootDisconnectsOnlyAfterTheAcknowledgement) {
  {
    test::SimulatedLink link;
    EXPECT_EQ(RebootDevice(RecordedDisconnect(link)), kServiceDone);
    EXPECT_THAT(RequestIds(link), ElementsAre(20));
    // The disconnect marker comes only after the reboot's acknowledgement has been logged.
    EXPECT_THAT(link.ui.memoLines, ElementsAre("Reboot device...", "Device reboot OK...",
                                               "Disconnect device...", "<disconnect>"));
  }
  sim::WatchConfig silent;
  silent.faults.dropAnswer = 1;
  test::SimulatedLink link(silent);
  EXPECT_EQ(RebootDevice(RecordedDisconnect(link)), kServiceNotAcknowledged);
  EXPECT_THAT(link.ui.memoLines, ElementsAre("Reboot device...", "Device reboot failed!"));
}

TEST(ServiceCommands, PowerOffEndsWithTheCableLine) {
  test::SimulatedLink link;
  EXPECT_EQ(PowerOffDevice(RecordedDisconnect(link)), kServiceDone);
  // The cable line is logged after the disconnect marker, so the port is already closed when the
  // user is told to unplug.
  EXPECT_THAT(link.ui.memoLines, ElementsAre("Poweroff device...", "Device off OK.", "<disconnect>",
                                             "Remove USB Cable now."));
  EXPECT_THAT(RequestIds(link), ElementsAre(64));
  EXPECT_EQ(activePort, nullptr);

  test::SimulatedLink closed({}, /*openPort=*/false);
  EXPECT_EQ(PowerOffDevice(RecordedDisconnect(closed)), kServiceNoPort);
  // Unlike RunServiceCommand, power-off reports a closed port with a message box.
  EXPECT_THAT(closed.ui.events, ElementsAre("box: Com port error!"));
}

TEST(ServiceCommands, PowerOffNotAcknowledgedKeepsTheConnection) {
  sim::WatchConfig silent;
  silent.faults.dropAnswer = 1;
  test::SimulatedLink link(silent);
  EXPECT_EQ(PowerOffDevice(RecordedDisconnect(link)), kServiceNotAcknowledged);
  EXPECT_THAT(link.ui.memoLines, ElementsAre("Poweroff device...", "Device off failed!"));
  EXPECT_NE(activePort, nullptr);
}

TEST(ServiceCommands, PowerOffAndClearSwitchesOffWhateverTheClearReported) {
  test::SimulatedLink link;
  int clears = 0;
  const auto failedClear = [&] {
    ++clears;
    link.ui.AppendMemoLine("Time out, Failed to clear data");
    return 1;
  };
  // The clear callback returns 1 and logs a failure, yet the log-cleared line is written and the
  // power-off goes ahead.
  EXPECT_EQ(PowerOffAndClearLog(failedClear, RecordedDisconnect(link)), kServiceDone);
  EXPECT_EQ(clears, 1);
  EXPECT_THAT(link.ui.memoLines,
              ElementsAre("Time out, Failed to clear data", "Log cleared.", "Poweroff device...",
                          "Device off OK.", "<disconnect>", "Remove USB Cable now."));

  test::SimulatedLink closed({}, /*openPort=*/false);
  EXPECT_EQ(PowerOffAndClearLog(failedClear, RecordedDisconnect(closed)), kServiceNoPort);
  // With no open port the clear callback is never called, so the count stays at 1.
  EXPECT_EQ(clears, 1);
  EXPECT_THAT(closed.ui.events, ElementsAre("box: Com port error!"));
}

TEST(ServiceCommands, TrackTagsOnlyForTheFirstThreeClicks) {
  // The click counter is global and outlives each test, so it is reset here to make the first
  // three clicks count.
  trackTagClicks = 0;
  test::SimulatedLink link;
  for (int click = 1; click <= 3; ++click) {
    EXPECT_EQ(InvalidateTrackTags({true, false, true, false}), kServiceDone);
  }
  // Three clicks with the same two flags set produce six requests.
  EXPECT_EQ(link.watch->Requests().size(), 6u);
  EXPECT_EQ(link.watch->Requests()[1],
            (Bytes{0xA0, 0xA2, 0x02, 0x00, 0x37, 0x02, 0x39, 0x00, 0xB0, 0xB3}));
  EXPECT_THAT(std::vector<std::string>(link.ui.memoLines.begin(), link.ui.memoLines.begin() + 3),
              ElementsAre("Delete track...", "Inavlid trk tag OK. ", "Inavlid trk tag OK. "));
  link.ui.events.clear();
  // The fourth and every later click, however many, send and log nothing.
  for (int click = 4; click <= 300; ++click) InvalidateTrackTags({true, true, true, true});
  // Clicks from the fourth on add no request, even with all four flags set.
  EXPECT_EQ(link.watch->Requests().size(), 6u);
  EXPECT_THAT(link.ui.events, IsEmpty());
}

}  // namespace
}  // namespace zq37
