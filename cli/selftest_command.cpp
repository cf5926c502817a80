// zq37 selftest [--items NAME,...] [--snr-min N] [--gps-version TEXT]
//               [--ts-version TEXT] [--timeout SECONDS]: the production
// self-test of the window's hidden "Test" page.
//
// NAME is a check box's caption with blanks as underscores, in any letter
// case; without --items the board items that the page ticks at start are
// tested. One line per asked item with PASS or FAIL, the battery, signal and
// version readings, and the verdict last: PASS, FAIL or NO ANSWER. The exit
// status is 0 only for PASS.
//
// The page only colours the version boxes. On the production line a version
// asked for by name must count: with --gps-version or --ts-version, a version
// that does not contain the text (or was not read) fails the run.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "device/self_test.h"

namespace zq37::cli {

namespace {

std::string ItemName(const TestItem& item) {
  std::string name = item.caption;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The result wait the page's box allows: the wait never ends sooner than
// 6 s, and the 16-bit wait count holds no more than 65 s.
constexpr int kMinTimeoutSeconds = 6;
constexpr int kMaxTimeoutSeconds = 65;

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// The boxes --items ticks; a usage error for a name that is no item.
int ParseItems(const std::string& list, TestItemBoxes& boxes) {
  boxes.checked.fill(false);
  size_t at = 0;
  for (;;) {
    const size_t comma = list.find(',', at);
    const std::string name = list.substr(at, comma == std::string::npos ? comma : comma - at);
    const auto& items = TestItems();
    const auto found = std::find_if(items.begin(), items.end(), [&](const TestItem& item) {
      return item.offered && Lower(ItemName(item)) == Lower(name);
    });
    if (found == items.end()) {
      return UsageError("--items: '" + name + "' is not one of " + SelfTestItemNames());
    }
    boxes.checked[found->tag] = true;
    if (comma == std::string::npos) return 0;
    at = comma + 1;
  }
}

// "expected TEXT: found" and the like, from the colour the window gives the box.
std::string VersionLine(const char* what, const std::string& read, const std::string& expected,
                        const std::optional<TestColour>& colour) {
  std::string line = std::string(what) + ": " + read;
  if (colour == TestColour::kGreen) line += " (contains \"" + expected + "\")";
  if (colour == TestColour::kRed) line += " (does not contain \"" + expected + "\")";
  return line;
}

// The version texts asked for by name, and whether the run met them.
struct RequiredVersions {
  bool gps = false;
  bool ts = false;
  bool Met(const SelfTestOutcome& out) const {
    const auto green = [](const std::optional<TestColour>& c) { return c == TestColour::kGreen; };
    return (!gps || green(out.display.gpsVersionColour)) &&
           (!ts || green(out.display.tsVersionColour));
  }
};

// "Version check: PASS", or FAIL with the reason of each version asked for
// that did not meet its text.
std::string VersionCheckLine(const SelfTestOutcome& out, const SelfTestRequest& request,
                             const RequiredVersions& required) {
  std::string why;
  const auto check = [&](bool asked, const char* what, const std::string& read,
                         const std::string& expected, const std::optional<TestColour>& colour) {
    if (!asked || colour == TestColour::kGreen) return;
    if (!why.empty()) why += "; ";
    why += out.versionsAnswered && !read.empty()
               ? std::string(what) + " " + read + " does not contain \"" + expected + "\""
               : std::string(what) + " was not read";
  };
  check(required.gps, "GPS version", out.gpsVersion, request.gpsVersionExpected,
        out.display.gpsVersionColour);
  check(required.ts, "TS version", out.tsVersion, request.tsVersionExpected,
        out.display.tsVersionColour);
  return why.empty() ? "Version check: PASS" : "Version check: FAIL (" + why + ")";
}

bool Passed(const SelfTestOutcome& out, const RequiredVersions& required) {
  return out.result == kSelfTestPassed && required.Met(out);
}

void PrintOutcome(const SelfTestOutcome& out, const SelfTestRequest& request,
                  const RequiredVersions& required) {
  // Nothing was sent: the message box said why.
  if (!out.EndStepsDue()) return;
  if (out.result == kSelfTestNotAcknowledged || out.result == kSelfTestNoResult) {
    std::printf("Verdict: NO ANSWER\n");
    return;
  }
  for (const TestItem& item : TestItems()) {
    if (!request.boxes.checked[item.tag]) continue;
    const uint32_t bit = item.tag == kTagGpsSnr ? kGpsSignalBit : TestItemBits[item.tag];
    std::printf("%s: %s\n", ItemName(item).c_str(),
                (out.testResult & bit) != 0 ? "PASS" : "FAIL");
  }
  std::printf("Battery reading: %u (0.01 V)\n", static_cast<unsigned>(out.batteryReading));
  if (request.boxes.checked[kTagGpsSnr]) {
    std::printf("GPS SNR reading: %u (satellite %u)\n", static_cast<unsigned>(out.snr),
                static_cast<unsigned>(out.satellite));
  }
  if (out.versionsAsked && !out.versionsAnswered) std::printf("Versions: no answer\n");
  if (out.versionsAnswered) {
    std::printf("%s\n", VersionLine("GPS version", out.gpsVersion, request.gpsVersionExpected,
                                    out.display.gpsVersionColour)
                            .c_str());
    std::printf("%s\n", VersionLine("TS version", out.tsVersion, request.tsVersionExpected,
                                    out.display.tsVersionColour)
                            .c_str());
  }
  if (required.gps || required.ts) {
    std::printf("%s\n", VersionCheckLine(out, request, required).c_str());
  }
  std::printf("Verdict: %s\n", Passed(out, required) ? "PASS" : "FAIL");
}

}  // namespace

std::string SelfTestItemNames() {
  std::string names;
  for (const TestItem& item : TestItems()) {
    if (item.offered) names += (names.empty() ? "" : ", ") + ItemName(item);
  }
  return names;
}

int RunSelfTest(WatchSession& session, const SelfTestOptions& options) {
  SelfTestRequest request;
  for (const TestItem& item : TestItems()) {
    request.boxes.checked[item.tag] = item.checkedAtStart;
    request.boxes.visible[item.tag] = item.offered;
  }
  if (options.items && ParseItems(*options.items, request.boxes) != 0) return 2;
  if (options.snrMin) {
    if (!AllDigits(*options.snrMin) || std::stoi(*options.snrMin) > 255) {
      return UsageError("--snr-min: '" + *options.snrMin + "' is not a number from 0 to 255");
    }
    request.snrMinText = *options.snrMin;
  }
  if (options.timeout) {
    if (!AllDigits(*options.timeout)) {
      return UsageError("--timeout: '" + *options.timeout + "' is not a number of seconds");
    }
    const int seconds = std::stoi(*options.timeout);
    if (seconds < kMinTimeoutSeconds || seconds > kMaxTimeoutSeconds) {
      return UsageError("--timeout: " + *options.timeout + " seconds is out of range: give " +
                        std::to_string(kMinTimeoutSeconds) + " to " +
                        std::to_string(kMaxTimeoutSeconds));
    }
    request.abortText = *options.timeout;
  }
  // The versions are read only when GPS RMC or Touch Keys is tested (the
  // GPS version with GPS RMC alone): a version asked for must be read.
  const bool gpsRmc = request.boxes.checked[kTagGpsRmc];
  const bool touchKeys = request.boxes.checked[kTagTouchKeys];
  RequiredVersions required;
  if (options.gpsVersion) {
    if (!gpsRmc) return UsageError("--gps-version needs GPS_RMC among the items tested");
    request.gpsVersionExpected = *options.gpsVersion;
    required.gps = true;
  }
  if (options.tsVersion) {
    if (!gpsRmc && !touchKeys) {
      return UsageError("--ts-version needs GPS_RMC or Touch_Keys among the items tested");
    }
    request.tsVersionExpected = *options.tsVersion;
    required.ts = true;
  }

  if (!session.Connect()) return 1;
  SelfTestView quiet;
  const SelfTestOutcome outcome = zq37::RunSelfTest(request, quiet);
  // The verdict is the last line, after the disconnect's.
  session.Disconnect();
  PrintOutcome(outcome, request, required);
  std::fflush(stdout);
  return Passed(outcome, required) ? 0 : 1;
}

}  // namespace zq37::cli
