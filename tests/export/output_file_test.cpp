// Output files replace an older file only once they are complete.
#include "export/output_file.h"

#include <gtest/gtest.h>

#include "tests/export/scratch_folder.h"

namespace zq37 {
namespace {

using OutputFileTest = test::ScratchFolder;

TEST_F(OutputFileTest, ReplacesTheOldFileOnlyWhenClosed) {
  WriteFile("run.plt", {'o', 'l', 'd'});
  {
    OutputFile file = CreateOutputFile("run.plt", true);
    ASSERT_TRUE(file.IsOpen()) << file.Error();
    EXPECT_EQ(WriteOutputFile(file, "new text", 8), 8u);
    EXPECT_EQ(ReadFile("run.plt"), "old");  // still the old file while writing
    ASSERT_TRUE(CloseOutputFile(file)) << file.Error();
  }
  EXPECT_EQ(ReadFile("run.plt"), "new text");
  EXPECT_EQ(Names(), std::vector<std::string>{"run.plt"});
  EXPECT_EQ(std::filesystem::status("run.plt").permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::others_read);  // an ordinary file, not the temporary's 0600
}

TEST_F(OutputFileTest, AbandonedOrRefusedFilesChangeNothing) {
  WriteFile("run.nmea", {'o', 'l', 'd'});
  {
    OutputFile file = CreateOutputFile("run.nmea", true);
    WriteOutputFile(file, "half", 4);
  }  // dropped without closing: a run that stopped half-way
  EXPECT_EQ(ReadFile("run.nmea"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"run.nmea"});

  OutputFile refused = CreateOutputFile("run.nmea", false);
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_EQ(WriteOutputFile(refused, "x", 1), 0u);
  EXPECT_FALSE(CloseOutputFile(refused));
  EXPECT_EQ(ReadFile("run.nmea"), "old");

  OutputFile nowhere = CreateOutputFile("no-such-folder/run.nmea", true);
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_NE(nowhere.Error().find("No such file or directory"), std::string::npos)
      << nowhere.Error();
}

}  // namespace
}  // namespace zq37
