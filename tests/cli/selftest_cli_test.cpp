// zq37 selftest: the production self-test on a simulated watch, in real
// time through a pseudo-terminal; the item lines, readings, verdict and exit
// status.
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

// An empty part is always found, because std::string::find of an empty string returns 0.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each test gets a fresh folder of its own, and its Zq37 keeps standard error in run.err, apart
// from standard output, with standard input empty.
class SelfTestCommand : public zq37::test::Zq37InOwnFolder {};

TEST_F(SelfTestCommand, BoardItemsPassOnTheSimulatedWatch) {
  // Item names are matched without regard to case: rtc and gps_rmc are printed as RTC and GPS_RMC.
  const CliRun run = Zq37("selftest --simulate --items rtc,SFM_ID,battery,gps_rmc");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // All four item lines are matched as one string, so they must be adjacent and in this order.
  EXPECT_TRUE(Has(run.out, "RTC: PASS\nSFM_ID: PASS\nBattery: PASS\nGPS_RMC: PASS\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "Battery reading: 423 (0.01 V)\n")) << run.out;
  // No --gps-version is given, yet the line still shows a comparison and the verdict stays PASS. A
  // version not asked for by name does not decide the verdict.
  EXPECT_TRUE(Has(run.out, "GPS version: GN_3.84_3187 (does not contain \"0\")\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "TS version: TS2.10 (contains \"1\")\n")) << run.out;
  // The verdict must be the last line of standard output.
  EXPECT_TRUE(run.out.ends_with("Verdict: PASS\n")) << run.out;
}

TEST_F(SelfTestCommand, AFailedItemFailsTheRun) {
  zq37::sim::SimProcess watch(ZQ37_SIM_PROGRAM, {"--selftest-fail", "8"});
  // An empty path means there is no port to open, so the test stops here rather than run selftest
  // against nothing.
  ASSERT_FALSE(watch.Path().empty());
  // The items are asked for as SFM_ID,RTC but printed RTC then SFM_ID, so the printed order does
  // not follow the request.
  const CliRun run = Zq37("selftest --port " + watch.Path() + " --items SFM_ID,RTC");
  // A FAIL verdict exits with 1, which keeps it apart from the 2 that usage mistakes give.
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "RTC: PASS\nSFM_ID: FAIL\n")) << run.out;
  EXPECT_TRUE(run.out.ends_with("Verdict: FAIL\n")) << run.out;
}

// The page only colours the version boxes; a version text asked for by name
// decides the verdict. The simulated watch's versions are GN_3.84_3187 and
// TS2.10.
TEST_F(SelfTestCommand, AVersionAskedForByNameCounts) {
  // versionLine is the informational line for one version; checkLine is the line that gives the
  // verdict's reason.
  struct Case {
    const char* args;
    int status;
    const char* versionLine;
    const char* checkLine;  // beside the items: the reason of a FAIL verdict
  };
  // The last case asks for both versions. Both failures appear in one check line joined by "; ",
  // while versionLine there only checks the start of the TS line.
  for (const Case& c :
       {Case{"--gps-version XYZ", 1, "GPS version: GN_3.84_3187 (does not contain \"XYZ\")\n",
             "Version check: FAIL (GPS version GN_3.84_3187 does not contain \"XYZ\")\n"},
        Case{"--gps-version GN_3", 0, "GPS version: GN_3.84_3187 (contains \"GN_3\")\n",
             "Version check: PASS\n"},
        Case{"--ts-version TS9", 1, "TS version: TS2.10 (does not contain \"TS9\")\n",
             "Version check: FAIL (TS version TS2.10 does not contain \"TS9\")\n"},
        Case{"--gps-version XYZ --ts-version TS9", 1, "TS version: TS2.10",
             "Version check: FAIL (GPS version GN_3.84_3187 does not contain \"XYZ\"; "
             "TS version TS2.10 does not contain \"TS9\")\n"}}) {
    // RTC and GPS_RMC pass in every case, so the exit status depends only on the version check.
    const CliRun run = Zq37(std::string("selftest --simulate --items RTC,GPS_RMC ") + c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "RTC: PASS\nGPS_RMC: PASS\n")) << run.out;
    EXPECT_TRUE(Has(run.out, c.versionLine)) << c.args << "\n" << run.out;
    EXPECT_TRUE(Has(run.out, c.checkLine)) << c.args << "\n" << run.out;
    EXPECT_TRUE(run.out.ends_with(c.status == 0 ? "Verdict: PASS\n" : "Verdict: FAIL\n"))
        << c.args << "\n" << run.out;
  }
}

TEST_F(SelfTestCommand, WrongUsageAndNothingToTest) {
  // Each of these is a usage error with status 2: an unknown item (Clock), --snr-min given 256 or
  // -1, a timeout that is not a number, and --items with no value.
  for (const char* args : {"--items RTC,Clock", "--snr-min 256", "--snr-min -1",
                           "--timeout soon", "--items"}) {
    const CliRun run = Zq37(std::string("selftest --simulate ") + args);
    EXPECT_EQ(run.status, 2) << args << run.err;
  }
  struct Case {
    const char* args;
    const char* says;
  };
  // The timeout range 6 to 65 is inclusive: 5 and 66 lie just outside it. A version option is
  // refused unless an item that reads that version is selected.
  for (const Case& c :
       {Case{"--timeout 3", "--timeout: 3 seconds is out of range: give 6 to 65"},
        Case{"--timeout 5", "give 6 to 65"}, Case{"--timeout 66", "give 6 to 65"},
        Case{"--timeout 100", "--timeout: 100 seconds is out of range: give 6 to 65"},
        Case{"--items RTC --gps-version GN", "--gps-version needs GPS_RMC"},
        Case{"--items RTC,BUZZER --ts-version TS", "--ts-version needs GPS_RMC or Touch_Keys"}}) {
    const CliRun run = Zq37(std::string("selftest --simulate ") + c.args);
    EXPECT_EQ(run.status, 2) << c.args << run.err;
    EXPECT_TRUE(Has(run.err, c.says)) << c.args << run.err;
    // Every usage error also points to the help on standard error and writes nothing to standard
    // output.
    EXPECT_TRUE(Has(run.err, "Try 'zq37 selftest --help'.")) << c.args << run.err;
    EXPECT_EQ(run.out, "") << c.args;
  }
  const CliRun help = Zq37("selftest --help");
  EXPECT_EQ(help.status, 0);
  // The help is wrapped for a terminal: read it as running text.
  std::string text;
  // This folds the help into running text: newlines become spaces, runs of spaces shrink to one,
  // and leading spaces are dropped, so "a\n  b" becomes "a b".
  for (char c : help.out) {
    if (c == '\n') c = ' ';
    if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
  }
  EXPECT_TRUE(Has(text, "M-sensor_ID, G-sensor_ID, Battery, GPS_RMC, BUZZER, LCD+BK_Lite, "
                        "VIBRATOR, Touch_Keys, GPS_SNR"))
      << help.out;
  EXPECT_TRUE(Has(text, "The verdict is PASS only when every item passes and, with "
                        "--gps-version or --ts-version, the version check passes too"))
      << help.out;

  // Selecting only gps_snr leaves nothing to check. That gives status 1, a message on standard
  // error and no verdict line.
  const CliRun none = Zq37("selftest --simulate --items gps_snr");
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(Has(none.err, "No check items selected!")) << none.err;
  EXPECT_EQ(none.out.find("Verdict"), std::string::npos) << none.out;
}

}  // namespace
