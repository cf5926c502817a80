// The production self-test: the watch tests its own parts (clock, flash,
// sensors, GPS, buzzer, display, vibrator, touch keys); the utility judges
// the battery voltage, the GPS signal and the module versions itself.
//
// The items are the check boxes of the "Auto Test " group. Each carries a
// Tag; TestItemBits maps the Tag to the item's bit in the 32-bit masks that
// go to the watch (message 19) and come back (message 147). Bit 26 (battery)
// and bit 31 (GPS signal) are decided here, not by the watch.
//
// The run paints as it goes: RunSelfTest hands each new state of the page
// (box colours, readings, verdict picture) to a SelfTestView, and returns the
// last one with the readings, for the window to keep and the command line to
// print.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zq37 {

inline constexpr int kTestItemCount = 15;  // Tags 0 ... 14

// The Tags of the check boxes.
enum TestItemTag {
  kTagGpsSnr = 0,
  kTagRtc = 1,
  kTagFlash = 2,
  kTagMagnetometer = 3,
  kTagAccelerometer = 4,
  kTagGyro = 5,
  kTagBattery = 6,
  kTagGpsRmc = 7,
  kTagAntId = 8,
  kTagAntHeartRate = 9,
  kTagBuzzer = 10,
  kTagLcd = 11,
  kTagVibrator = 12,
  kTagTtff = 13,
  kTagTouchKeys = 14,
};

// The item's bit in the masks, by Tag; 0 for items the watch has no test for
// and for the GPS signal, whose bit the run adds itself.
inline constexpr std::array<uint32_t, kTestItemCount> TestItemBits = {
    0,           0x00000020, 0x00000008, 0x00000001, 0x00000002,
    0,           0x04000000, 0x00000010, 0,          0,
    0x01000000,  0x00010000, 0x02000000, 0,          0x08000000,
};
inline constexpr uint32_t kBatteryBit = 0x04000000;
inline constexpr uint32_t kGpsSignalBit = 0x80000000;
inline constexpr uint32_t kTouchKeysBit = 0x08000000;
inline constexpr uint32_t kBuzzerBit = 0x01000000;
inline constexpr uint32_t kDisplayBit = 0x00010000;

struct TestItem {
  const char* caption;
  int tag;
  bool checkedAtStart;
  // False for the items this watch has no test for: unchecked, disabled and
  // out of sight (GPS_TTFF is shown by the logo's double click, but has no
  // bit either).
  bool offered;
};

// The group's check boxes in the order they are laid out.
const std::array<TestItem, kTestItemCount>& TestItems();

// The two group toggles: the board items and the visual inspection items.
inline constexpr std::array<int, 6> kBoardTestTags = {kTagRtc,           kTagFlash,   kTagMagnetometer,
                                                      kTagAccelerometer, kTagBattery, kTagGpsRmc};
inline constexpr std::array<int, 4> kVisualTestTags = {kTagBuzzer, kTagLcd, kTagVibrator,
                                                       kTagTouchKeys};

// The colours the run gives the check boxes and the version boxes.
enum class TestColour { kWindow, kWhite, kGrey, kGreen, kRed, kYellow };

// The verdict pictures, as ShowTestVerdict numbers them.
enum TestVerdict {
  kVerdictIdle = 0,      // grey: idle or running
  kVerdictPassed = 1,    // green: every asked item passed
  kVerdictNoAnswer = 2,  // red: no acknowledgement or no result
  kVerdictFailed = 3,    // yellow: some item failed
};

// The check boxes as the window has them, by Tag.
struct TestItemBoxes {
  std::array<bool, kTestItemCount> checked{};
  std::array<bool, kTestItemCount> visible{};
};

// What the page shows; unset values leave the control as it is.
struct SelfTestDisplay {
  std::array<TestColour, kTestItemCount> itemColours{};  // by Tag
  std::optional<int> verdict;                            // a TestVerdict
  std::optional<TestColour> gpsVersionColour;
  std::optional<TestColour> tsVersionColour;
  // Edit_batt, Edit_GPS_SNR_Read, Edit_MAX_SNR_SID, Edit_GPS_Ver_Read, Edit_TS_Ver_Read.
  std::string batteryText = " ";
  std::string snrText = " ";
  std::string satelliteText = " ";
  std::string gpsVersionText = " ";
  std::string tsVersionText = " ";
  bool running = false;  // Start is disabled while true
};

class SelfTestView {
 public:
  virtual ~SelfTestView() = default;
  virtual void Show(const SelfTestDisplay&) {}
};

// The texts of the page's boxes that the run reads.
struct SelfTestRequest {
  TestItemBoxes boxes;
  std::string snrMinText = "40";       // Edit_GPS_SNR_min
  std::string gpsVersionExpected = "0";  // Edit_GPS_Ver_expectx
  std::string tsVersionExpected = "1";   // Edit_TS_Ver_expectx
  std::string abortText = "12";        // Edit_abort: the result time-out in seconds
  std::string batteryStandardText = "423x";  // Edit_batt_std, 0.01 V
  std::string batteryToleranceText = "6x";   // Edit_batt_vary, 0.01 V
};

enum SelfTestResult {
  kSelfTestPassed = 0,
  kSelfTestNoItems = 1,          // "No check items selected!"; nothing sent
  kSelfTestNoPort = 2,           // "Com Port Error!"
  kSelfTestNotAcknowledged = 3,  // "BIT Timeout Error"
  kSelfTestNoResult = 4,         // "BIT timeout abort!"
  kSelfTestItemFailed = 5,       // some asked item failed
  kSelfTestBadThreshold = 6,     // the SNR threshold is no number; nothing sent
};

struct SelfTestOutcome {
  int result = kSelfTestNoItems;
  uint32_t testMask = 0;    // the items asked for
  uint32_t testResult = 0;  // the items passed, same bits
  uint16_t batteryReading = 0;  // 0.01 V
  uint8_t snr = 0;
  uint8_t satellite = 0;
  bool versionsAsked = false;
  bool versionsAnswered = false;
  std::string tsVersion;   // at most 7 characters
  std::string gpsVersion;  // at most 63 characters
  SelfTestDisplay display;
  // The run reached the watch: the production line's end steps (log clear,
  // power off) follow, also after a time-out.
  bool EndStepsDue() const {
    return result == kSelfTestPassed || result == kSelfTestItemFailed ||
           result == kSelfTestNotAcknowledged || result == kSelfTestNoResult;
  }
};

// The mask of the checked boxes; colours them grey, the others white.
uint32_t CollectTestItems(const TestItemBoxes& boxes, SelfTestDisplay& display);
// Green or red for every visible box whose bit was asked for; boxes without
// a bit (the GPS signal among them) are left alone.
void ColourTestItems(const TestItemBoxes& boxes, uint32_t testMask, uint32_t testResult,
                     SelfTestDisplay& display);

// The number its leading digits make (blanks before them skipped); 0 when
// there are none. "423x" is 423.
int64_t LeadingNumber(const std::string& text);
// Edit_abort's seconds x 1000, at least 6000 and at most what the 16-bit wait
// count holds.
uint16_t ResultWaitCount(const std::string& abortText);

// One test run on activePort.
SelfTestOutcome RunSelfTest(const SelfTestRequest& request, SelfTestView& view);

}  // namespace zq37
