/*
 * Runs the production self-test over activePort. It packs the checked boxes into a 32-bit mask,
 * sends it, waits for the acknowledgement, pauses for the tests the operator watches, then reads
 * the watch's pass mask. The run itself then judges the battery reading against a standard plus or
 * minus a tolerance, optionally the GPS signal after a settle time, and the module versions,
 * setting or clearing bits in testResult. Each change of state goes to the view through Show, and
 * the returned SelfTestOutcome carries the last display and the readings.
 */
#include "device/self_test.h"

#include <algorithm>
#include <cctype>

#include "device/connection.h"
#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"

namespace zq37 {

namespace {

constexpr uint16_t kGpsStartWait = 500;
constexpr uint16_t kAckWait = 2500;
constexpr uint16_t kQueryWait = 1500;
// The watch needs at least this long to test its parts.
constexpr uint32_t kMinResultWait = 6000;
// The GPS receiver gets this long from its start to find satellites before
// its signal is judged.
constexpr uint64_t kGpsSettleMs = 15000;
// Pauses for the operator to touch the keys, hear the buzzer and look at the
// display while the watch runs those tests.
constexpr int32_t kTouchKeysPauseMs = 6000;
constexpr int32_t kBuzzerPauseMs = 2000;
constexpr int32_t kDisplayPauseMs = 4000;
// The versions answer's fields, NUL included.
constexpr size_t kTsVersionSize = 8;
constexpr size_t kGpsVersionSize = 64;
constexpr size_t kVersionsTextMax = 255;

// Fields are caption, tag, checkedAtStart and offered; the gyro, both ANT items and GPS_TTFF start
// unchecked and are not offered.
const std::array<TestItem, kTestItemCount> kItems = {{
    {"RTC", kTagRtc, true, true},
    {"SFM ID", kTagFlash, true, true},
    {"M-sensor ID", kTagMagnetometer, true, true},
    {"G-sensor ID", kTagAccelerometer, true, true},
    {"Gyro-sensor ID", kTagGyro, false, false},
    {"Battery", kTagBattery, true, true},
    {"GPS RMC", kTagGpsRmc, true, true},
    {"ANT ID", kTagAntId, false, false},
    {"ANT HRM BPM", kTagAntHeartRate, false, false},
    {"BUZZER", kTagBuzzer, false, true},
    {"LCD+BK Lite", kTagLcd, false, true},
    {"VIBRATOR", kTagVibrator, false, true},
    {"GPS_TTFF", kTagTtff, false, false},
    {"Touch Keys", kTagTouchKeys, false, true},
    {"GPS SNR", kTagGpsSnr, false, true},
}};

// The whole text as a number; nothing when it is none.
std::optional<int64_t> WholeNumber(const std::string& text) {
  // Blanks are trimmed at both ends only, so " 40 " gives 40 while "4 0", "-5", "" and "   " give
  // nothing.
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::string digits = text.substr(first, last - first + 1);
  // At most nine digits keeps stoll from overflowing.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoll(digits);
}

// The watch's answer came: 0 is the wanted frame.
bool Answered(uint8_t want, uint16_t waitCount) {
  // Any nonzero AwaitResponse result counts as no answer.
  return AwaitResponse(activePort, want, waitCount) == 0;
}

}  // namespace

const std::array<TestItem, kTestItemCount>& TestItems() { return kItems; }

// Items whose bit is 0 add nothing to the mask but still turn grey when checked; a run with only
// GPS SNR checked therefore has mask 0.
uint32_t CollectTestItems(const TestItemBoxes& boxes, SelfTestDisplay& display) {
  uint32_t mask = 0;
  for (int tag = 0; tag < kTestItemCount; ++tag) {
    if (boxes.checked[tag]) mask |= TestItemBits[tag];
    display.itemColours[tag] = boxes.checked[tag] ? TestColour::kGrey : TestColour::kWhite;
  }
  return mask;
}

void ColourTestItems(const TestItemBoxes& boxes, uint32_t testMask, uint32_t testResult,
                     SelfTestDisplay& display) {
  for (int tag = 0; tag < kTestItemCount; ++tag) {
    const uint32_t bit = TestItemBits[tag];
    // GPS SNR has bit 0 here and is coloured by RunSelfTest itself.
    if (bit == 0 || (testMask & bit) == 0 || !boxes.visible[tag]) continue;
    display.itemColours[tag] = (testResult & bit) != 0 ? TestColour::kGreen : TestColour::kRed;
  }
}

// "  12" gives 12, "x12" and "-5" give 0, and "1234567890" stops after nine digits at 123456789.
int64_t LeadingNumber(const std::string& text) {
  int64_t value = 0;
  size_t i = text.find_first_not_of(' ');
  // Nine digits are plenty for volts, seconds and signal strengths, and
  // cannot overflow.
  for (int digits = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                       digits < 9;
       ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

uint16_t ResultWaitCount(const std::string& abortText) {
  // "12" gives 12000; "3" gives 3000, raised to 6000; "70" gives 70000, cut to 65535; an empty
  // text gives 0, raised to 6000.
  const int64_t count = LeadingNumber(abortText) * 1000;
  return static_cast<uint16_t>(std::clamp<int64_t>(count, kMinResultWait, UINT16_MAX));
}

SelfTestOutcome RunSelfTest(const SelfTestRequest& request, SelfTestView& view) {
  Ui& ui = *platform.ui;
  SelfTestOutcome out;
  SelfTestDisplay& display = out.display;
  const bool snrChecked = request.boxes.checked[kTagGpsSnr];

  // It stays 0 until the connection reads the watch's status again.
  connection.deviceSerialNo = 0;
  out.testMask = CollectTestItems(request.boxes, display);
  // Nothing has been sent; result keeps its default kSelfTestNoItems.
  if (out.testMask == 0) {
    view.Show(display);
    ui.ShowMessage("No check items selected!");
    return out;
  }
  // A threshold that is no number would pass or fail every watch alike.
  const std::optional<int64_t> snrMin = WholeNumber(request.snrMinText);
  // snrMin is dereferenced later only inside snrChecked branches, so past this check it always
  // holds a value there.
  if (snrChecked && !snrMin) {
    out.result = kSelfTestBadThreshold;
    view.Show(display);
    ui.ShowMessage("The GPS SNR threshold must be a number!");
    return out;
  }
  // The page is reset before the port check so a missing port still shows a clean page.
  display.verdict = kVerdictIdle;
  display.gpsVersionColour = TestColour::kWhite;
  display.tsVersionColour = TestColour::kWhite;
  if (activePort == nullptr) {
    out.result = kSelfTestNoPort;
    view.Show(display);
    ui.ShowMessage("Com Port Error!");
    return out;
  }

  display.running = true;
  // Drops stale bytes so an old frame is not taken for this run's answer.
  ResetReceive(activePort);
  display.itemColours[kTagGpsSnr] = TestColour::kWindow;
  view.Show(display);
  Clock& clock = *platform.clock;
  uint64_t t0 = 0;
  if (snrChecked) {
    // Bit 31 also goes into the mask sent to the watch below.
    out.testMask |= kGpsSignalBit;
    SendCommand(activePort, kMsgGpsSignalStart);
    // Only the receiver's start matters; an answer is not needed.
    Answered(kMsgAck, kGpsStartWait);
    // Marks the receiver's start for the settle time measured later.
    t0 = clock.NowMs();
  }

  ui.SetBusyCursor(true);
  // Every path after the busy cursor is set ends here, so the cursor and running flag are always
  // restored.
  const auto finish = [&](int result) {
    out.result = result;
    display.running = false;
    view.Show(display);
    ui.SetBusyCursor(false);
    return out;
  };
  uint8_t mask[4];
  // Lowest byte first: 0x80000021 goes out as 21 00 00 80.
  for (int i = 0; i < 4; ++i) mask[i] = static_cast<uint8_t>(out.testMask >> (8 * i));
  SendFrame(activePort, kMsgSelfTest, mask, sizeof mask);
  if (!Answered(kMsgAck, kAckWait)) {
    display.verdict = kVerdictNoAnswer;
    view.Show(display);
    ui.ShowMessage("BIT Timeout Error");
    return finish(kSelfTestNotAcknowledged);
  }

  // The pauses add up: all three items checked wait 12000 ms before the result is awaited.
  if (out.testMask & kTouchKeysBit) SleepPumping(kTouchKeysPauseMs);
  if (out.testMask & kBuzzerBit) SleepPumping(kBuzzerPauseMs);
  if (out.testMask & kDisplayBit) SleepPumping(kDisplayPauseMs);

  if (!Answered(kMsgSelfTestResult, ResultWaitCount(request.abortText)) ||
      !PayloadReader().U32(0, out.testResult)) {
    display.verdict = kVerdictNoAnswer;
    view.Show(display);
    ui.ShowMessage("BIT timeout abort!");
    return finish(kSelfTestNoResult);
  }

  SendCommand(activePort, kMsgBattery);
  // Without an answer or with a short payload the reading stays 0.
  if (Answered(ResponseId(kMsgBattery), kQueryWait)) {
    uint16_t reading = 0;
    if (PayloadReader().U16(0, reading)) out.batteryReading = reading;
  }
  display.batteryText = std::to_string(out.batteryReading);
  const int64_t standard = LeadingNumber(request.batteryStandardText);
  const int64_t tolerance = LeadingNumber(request.batteryToleranceText);
  // Inclusive band: standard "423x" and tolerance "6x" accept 417 to 429; 430 fails. The bit
  // matters only if battery was asked for.
  if (out.batteryReading > standard + tolerance || out.batteryReading < standard - tolerance) {
    out.testResult &= ~kBatteryBit;
  } else {
    out.testResult |= kBatteryBit;
  }

  display.snrText = " ";
  display.satelliteText = " ";
  if (snrChecked) {
    out.testMask |= kGpsSignalBit;
    view.Show(display);
    // If the result came 9000 ms after the start, 6000 ms more are slept; at 15000 ms or later
    // there is no pause.
    const uint64_t elapsed = clock.NowMs() - t0;
    // The window keeps repainting while the receiver searches.
    if (elapsed < kGpsSettleMs) SleepPumping(static_cast<int32_t>(kGpsSettleMs - elapsed));
    SendCommand(activePort, kMsgGpsSignal);
    if (Answered(ResponseId(kMsgGpsSignal), kQueryWait)) {
      const PayloadReader signal;
      uint8_t snr = 0, satellite = 0;
      // Both bytes are needed; otherwise snr and satellite stay 0.
      if (signal.U8(0, snr) && signal.U8(1, satellite)) {
        out.snr = snr;
        out.satellite = satellite;
      }
    }
    display.snrText = std::to_string(out.snr);
    display.satelliteText = std::to_string(out.satellite);
    // Inclusive: threshold 40 and snr 40 pass.
    const bool strong = *snrMin <= out.snr;
    display.itemColours[kTagGpsSnr] = strong ? TestColour::kGreen : TestColour::kRed;
    if (strong) {
      out.testResult |= kGpsSignalBit;
    } else {
      out.testResult &= ~kGpsSignalBit;
    }
  }

  const bool gpsRmc = request.boxes.checked[kTagGpsRmc];
  // Versions are asked when GPS RMC or Touch Keys is checked; both boxes stay yellow if no answer
  // comes.
  if (gpsRmc || request.boxes.checked[kTagTouchKeys]) {
    out.versionsAsked = true;
    display.gpsVersionColour = TestColour::kYellow;
    display.tsVersionColour = TestColour::kYellow;
    view.Show(display);
    SendCommand(activePort, kMsgVersions);
    if (Answered(ResponseId(kMsgVersions), kQueryWait)) {
      out.versionsAnswered = true;
      SplitFields(PayloadReader().Text(0, kVersionsTextMax), out.tsVersion, kTsVersionSize,
                  out.gpsVersion, kGpsVersionSize);
      display.gpsVersionText = out.gpsVersion;
      display.tsVersionText = out.tsVersion;
      // A substring match: expected "1" accepts any version containing a 1, and an empty
      // expectation always passes.
      const auto judged = [](const std::string& read, const std::string& expected) {
        return read.find(expected) != std::string::npos ? TestColour::kGreen : TestColour::kRed;
      };
      // The GPS version is judged only when GPS RMC is checked; neither version colour changes
      // testResult or the verdict.
      if (gpsRmc) display.gpsVersionColour = judged(out.gpsVersion, request.gpsVersionExpected);
      display.tsVersionColour = judged(out.tsVersion, request.tsVersionExpected);
    }
  }

  // Every asked bit must be set: mask 0x04000021 with result 0x04000020 fails.
  const bool allPassed = (out.testResult & out.testMask) == out.testMask;
  display.verdict = allPassed ? kVerdictPassed : kVerdictFailed;
  ColourTestItems(request.boxes, out.testMask, out.testResult, display);
  return finish(allPassed ? kSelfTestPassed : kSelfTestItemFailed);
}

}  // namespace zq37
