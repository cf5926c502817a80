// The zq37-sim command line.
#include <gtest/gtest.h>

#include "sim/sim_options.h"

namespace zq37::sim {
namespace {

TEST(SimOptions, DefaultsServeUnpacedAndOptionsReachTheWatch) {
  SimOptions o = DefaultSimOptions();
  // Zero bytes per second is the unpaced setting, the same value UnpacedConfig uses in the test
  // helpers.
  EXPECT_EQ(o.config.bytesPerSecond, 0u);
  EXPECT_NE(o.config.firmwareVersion.find('G'), std::string::npos);  // the 7-byte settings
  // A value comes either as the next argument or after '=', as in --serial=999999999. Flags such
  // as --wrapped and --small-track-writes take none.
  const std::string error = ParseSimOptions(
      {"--link", "/tmp/w", "--user", "RIDER", "--serial=999999999", "--firmware", "1.20G",
       "--gps-version", "MT3339", "--gps-nil", "3", "--points", "131072", "--wrapped", "--bps",
       "46080", "--latency-us", "500", "--erase-ms", "10", "--drop-answer", "1",
       "--corrupt-checksum", "2", "--wrong-length", "3", "--noise", "4", "--stall-after", "5",
       "--vanish-after", "6", "--seed", "7", "--wrong-length-count", "8", "--false-starts", "9",
       "--small-track-writes", "--unplug-mid-answer", "10", "--double-request", "11",
       "--double-ms", "900"},
      o);
  ASSERT_EQ(error, "");
  EXPECT_EQ(o.linkPath, "/tmp/w");
  EXPECT_EQ(o.config.userName, "RIDER");
  EXPECT_EQ(o.config.serialNumber, 999999999u);
  EXPECT_EQ(o.config.firmwareVersion, "1.20G");
  // --gps-version replaces only the third comma-separated field of the versions text and keeps the
  // first two from the default.
  EXPECT_EQ(o.config.versionsText, "TS2.10,B,MT3339");
  EXPECT_EQ(o.config.gpsNilAnswers, 3u);
  EXPECT_EQ(o.config.logPoints, 131072u);
  EXPECT_TRUE(o.config.wrappedLog);
  // --small-track-writes clears trackWrite240.
  EXPECT_FALSE(o.config.trackWrite240);
  EXPECT_EQ(o.config.bytesPerSecond, 46080u);
  EXPECT_EQ(o.config.answerLatencyUs, 500u);
  EXPECT_EQ(o.config.eraseMs, 10u);
  EXPECT_EQ(o.config.faults.dropAnswer, 1u);
  EXPECT_EQ(o.config.faults.corruptChecksum, 2u);
  EXPECT_EQ(o.config.faults.wrongLength, 3u);
  EXPECT_EQ(o.config.faults.noiseBytes, 4u);
  EXPECT_EQ(o.config.faults.stallAfter, 5u);
  EXPECT_EQ(o.config.faults.vanishAfter, 6u);
  EXPECT_EQ(o.config.seed, 7u);
  EXPECT_EQ(o.config.faults.wrongLengthCount, 8u);
  EXPECT_EQ(o.config.faults.falseStarts, 9u);
  EXPECT_EQ(o.config.faults.unplugMidAnswer, 10u);
  EXPECT_EQ(o.config.faults.doubleRequest, 11u);
  EXPECT_EQ(o.config.faults.doubleAnswerMs, 900u);
  EXPECT_FALSE(o.help);
}

TEST(SimOptions, WrongUsageIsRefusedWithAReason) {
  // Each list is refused. The cases are: a missing, non-numeric or negative count; a number one
  // past the 32-bit range; an unknown option; an empty user name or one of 17 characters; a value
  // given to a flag; a GPS version holding a comma; and an argument that is no option.
  const std::vector<std::vector<std::string>> bad = {
      {"--points"},           {"--points", "many"},  {"--points", "-1"},
      {"--bps", "4294967296"}, {"--frobnicate"},      {"--user", ""},
      {"--user", "a_name_of_16chars"}, {"--wrapped=yes"}, {"--small-track-writes=1"}, {"--gps-version", "A,B"},
      {"stray"},
  };
  for (const auto& args : bad) {
    SimOptions o = DefaultSimOptions();
    // Only that some reason comes back is checked, not its wording; args[0] names the case in a
    // failure.
    EXPECT_NE(ParseSimOptions(args, o), "") << args[0];
  }
}

TEST(SimOptions, GpsVersionReplacesTheThirdField) {
  // Missing fields are added empty so that the version still lands third, and any fields after the
  // third stay as they were.
  EXPECT_EQ(WithGpsVersion("TS2.10,B,GN", "NIL"), "TS2.10,B,NIL");
  EXPECT_EQ(WithGpsVersion("TS2.10", "X"), "TS2.10,,X");
  EXPECT_EQ(WithGpsVersion("A,B,C,D", "X"), "A,B,X,D");
}

}  // namespace
}  // namespace zq37::sim
