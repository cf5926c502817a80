// A file written through SafeFile appears complete or not at all: an older
// file of that name survives every failure, and nothing is left beside it.
#include "link/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zq37 {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so each byte compares exactly with what was written.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own folder named after the test, seeded with log.sbp holding "old", whose
// survival most tests check.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zq37-safe-" + std::string(
                               ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers from an earlier run are cleared first, so FilesInDir counts only what this test
    // makes.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "log.sbp") << "old";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A count of 1 means only log.sbp is there: no temporary file was left beside it.
  size_t FilesInDir() const {
    return std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  }
  fs::path dir_;
};

TEST_F(SafeFileTest, CommitReplacesTheOldFileOnlyAtTheEnd) {
  SafeFile file((dir_ / "log.sbp").string());
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("new "));
  ASSERT_TRUE(file.Write("content"));
  // Before Commit the target still reads "old", so the writes so far went somewhere else.
  EXPECT_EQ(Read(dir_ / "log.sbp"), "old");
  ASSERT_TRUE(file.Commit()) << file.error();
  EXPECT_EQ(Read(dir_ / "log.sbp"), "new content");
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, AnAbandonedWriteLeavesTheOldFileAndNoTrace) {
  {
    SafeFile file((dir_ / "log.sbp").string());
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("half"));
  }
  // The SafeFile went out of scope with neither Commit nor KeepPartial called.
  EXPECT_EQ(Read(dir_ / "log.sbp"), "old");
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, WhatArrivedIsKeptAsPartialBesideAnOlderPiece) {
  std::ofstream(dir_ / "log.sbp.partial") << "older";
  SafeFile file((dir_ / "log.sbp").string());
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("part"));
  const SafeFile::KeptPart kept = file.KeepPartial();
  // log.sbp.partial is already taken, so the next free name is .2.partial; bytes is 4, the length
  // of "part".
  EXPECT_EQ(kept.path, (dir_ / "log.sbp.2.partial").string());
  EXPECT_EQ(kept.bytes, 4u);
  EXPECT_EQ(Read(dir_ / "log.sbp"), "old");
  EXPECT_EQ(Read(dir_ / "log.sbp.partial"), "older");
  EXPECT_EQ(Read(dir_ / "log.sbp.2.partial"), "part");
  EXPECT_EQ(FilesInDir(), 3u);
}

TEST_F(SafeFileTest, TheLastFreeNameIsNinetyNineThenNothingIsKept) {
  const std::string target = (dir_ / "log.sbp").string();
  std::ofstream(target + ".partial") << "older";
  // Together with .partial, this takes .2 through .98, so .99.partial is the only free name.
  for (int n = 2; n <= 98; ++n) std::ofstream(target + "." + std::to_string(n) + ".partial");
  {
    SafeFile file(target);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("part"));
    const SafeFile::KeptPart kept = file.KeepPartial();
    EXPECT_EQ(kept.path, target + ".99.partial");
    EXPECT_EQ(Read(kept.path), "part");
  }
  // With .99.partial taken too, nothing is kept and the reason says so.
  SafeFile file(target);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("more"));
  const SafeFile::KeptPart kept = file.KeepPartial();
  EXPECT_EQ(kept.path, "");
  EXPECT_EQ(kept.error, "every name from " + target + ".partial to .99.partial is taken");
  // The folder holds log.sbp plus 99 partial files (.partial and .2 to .99), with nothing added
  // for "more".
  EXPECT_EQ(FilesInDir(), 1u + 99u);  // no temporary file either
  EXPECT_EQ(Read(target + ".partial"), "older");
}

TEST_F(SafeFileTest, AFolderThatIsNotThereIsAnErrorWithItsReason) {
  std::string why;
  // The folder "missing" does not exist, so the write fails and the reason carries the system's
  // error text.
  EXPECT_FALSE(WriteFileSafely((dir_ / "missing" / "x.csv").string(), "a", &why));
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

}  // namespace
}  // namespace zq37
