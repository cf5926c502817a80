// zq37 convert as a user runs it, in a folder of its own: the files, the
// lines, the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/program_run.h"
#include "sim/sailing_session.h"
#include "tests/export/scratch_folder.h"
#include "tests/export/small_log.h"

namespace zq37 {
namespace {

class Zq37Convert : public test::ScratchFolder {
 protected:
  // PATH is replaced only when a path is given; otherwise the program inherits the test's
  // environment.
  ProgramResult Zq37(std::vector<std::string> arguments, const std::string& path = "") {
    ProgramRun run;
    run.arguments = {ZQ37_PROGRAM};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.workingDirectory = folder_.string();
    if (!path.empty()) run.environment = {{"PATH", path}};
    return RunProgram(run);
  }
};

TEST_F(Zq37Convert, MakesTheFilesAndSaysSo) {
  ASSERT_TRUE(test::GpsBabelInstalled()) << "gpsbabel is needed: run scripts/setup";
  // The input sits in a subfolder; Names shows the converted files land in the working folder, not
  // beside the input.
  std::filesystem::create_directory("in");
  WriteFile("in/small.sbp", test::SmallLogFile());
  const ProgramResult run = Zq37({"convert", "in/small.sbp", "--no-track-split"});
  EXPECT_TRUE(run.Succeeded()) << run.output;
  EXPECT_EQ(run.output,
            "converting...\n"
            "small.gpx and small.kml leave out 4 of 6 records (3 have an impossible date or "
            "time, 1 has a millisecond count over 999).\n"
            "small.csv CSV file created.\n"
            "small.kml(plt,nmea,gpx) files generated\n"
            "[Total:6,No Fix:0,Bad:3]\n");
  // Names lists the folder's entries in sorted order, so any extra file, or a missing one, fails
  // the check.
  EXPECT_EQ(Names(), (std::vector<std::string>{"in", "small.csv", "small.gpx", "small.kml",
                                               "small.nmea", "small.plt"}));
}

TEST_F(Zq37Convert, FailuresAndWrongUsage) {
  WriteFile("run.sbp", test::SmallLogFile());
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string says;
  };
  for (const Case& c : {
           // A missing input file is a failure (1); a misspelled option or a missing file argument
           // is wrong usage (2).
           Case{{"convert", "gone.sbp"}, 1, "File not exist!\n"},
           Case{{"convert", "run.sbp", "--splitt"}, 2, "unknown option '--splitt'"},
           Case{{"convert"}, 2, "convert needs FILE.sbp"},
       }) {
    const ProgramResult run = Zq37(c.arguments);
    EXPECT_EQ(run.exitStatus, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

// Without GPSBabel the other files are made and listed on standard output;
// the lines that tell what was not made go to standard error, and the
// status says not all was made.
TEST_F(Zq37Convert, WithoutGpsBabelFailuresGoToStandardError) {
  WriteFile("run.sbp", sim::BuildSailingLog(3, 50));
  // The shell sends standard output and standard error to separate files, and PATH names only a
  // folder inside the scratch folder, so gpsbabel cannot be found.
  const std::string command = "cd '" + folder_.string() + "' && PATH='" +
                              (folder_ / "no-bin").string() + "' '" + ZQ37_PROGRAM +
                              "' convert run.sbp >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  // The status can be decoded only after a normal exit; a crash or a signal fails the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string notStarted =
      " not made: gpsbabel could not be started (No such file or directory); is GPSBabel "
      "installed?\n";
  EXPECT_EQ(ReadFile("err.txt"), "run.gpx" + notStarted + "run.kml" + notStarted);
  EXPECT_EQ(ReadFile("out.txt"),
            "converting...\nrun.csv CSV file created.\nrun.nmea, run.plt, run.csv generated\n"
            "[Total:50,No Fix:0,Bad:0]\n");
}

TEST_F(Zq37Convert, SplitWritesPiecesOnly) {
  // Apart from their times, both records keep the fields' defaults; the times are one hour and one
  // second apart.
  std::vector<sim::LogFix> fixes(2);
  fixes[0].utc = sim::PackUtc({2014, 6, 1, 8, 0, 0});
  fixes[1].utc = sim::PackUtc({2014, 6, 1, 9, 0, 1});
  WriteFile("trip.sbp", test::RecordsOf(fixes));
  const ProgramResult run = Zq37({"convert", "--split", "trip.sbp"});
  EXPECT_TRUE(run.Succeeded()) << run.output;
  // With --split only the pieces and the CSV are made: no GPX, KML, NMEA or PLT.
  EXPECT_EQ(run.output,
            "converting...\ntrip_X000.SBP created.\ntrip_X001.SBP created.\n"
            "trip.csv CSV file created.\n");
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"trip.csv", "trip.sbp", "trip_X000.SBP", "trip_X001.SBP"}));
}

}  // namespace
}  // namespace zq37
