// Files written beside their name and renamed over it: an older file stays
// whole until the new one is complete, and kept pieces never replace a file.
#include "logdata/safe_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zq37 {
namespace {

using ::testing::ElementsAre;

// Each test gets its own empty folder under the system temp directory, and TearDown removes that
// folder with everything left in it.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder unique per test and per running test
    // binary, so no file of one test can show up in another test's Names().
    folder_ = std::filesystem::temp_directory_path() /
              ("zq37_safe_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const char* name) const { return (folder_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Adapts a string to the byte pointer and length that SafeFileWriter::Write takes, and passes on
  // Write's result.
  static bool Put(SafeFileWriter& w, const std::string& text) {
    return w.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // Sorted because directory_iterator gives no order, which lets tests compare the listing with
  // ElementsAre.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
};

TEST_F(SafeFileTest, OldFileStaysUntilTheNewOneIsCommitted) {
  Write(Path("log.sbp"), "old");
  {
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(Path("log.sbp")));
    ASSERT_TRUE(Put(w, "new content"));
    // Before Commit the target still holds the old bytes, and the new ones sit in a second file in
    // the same folder, so the folder holds two names.
    EXPECT_EQ(Read(Path("log.sbp")), "old");
    EXPECT_EQ(Names().size(), 2u);  // the old file and the temporary one
    ASSERT_TRUE(w.Commit());
    // 11 is the length of "new content".
    EXPECT_EQ(w.BytesWritten(), 11u);
  }
  // After Commit the temporary name is gone and only the target remains, now holding the new
  // bytes.
  EXPECT_EQ(Read(Path("log.sbp")), "new content");
  EXPECT_THAT(Names(), ElementsAre("log.sbp"));
}

TEST_F(SafeFileTest, AbandonedWriterLeavesNothing) {
  Write(Path("log.sbp"), "old");
  {
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(Path("log.sbp")));
    // The writer leaves scope with neither Commit nor KeepAs, and the test expects its temporary
    // file to be gone and the old file untouched.
    Put(w, "half");
  }
  EXPECT_EQ(Read(Path("log.sbp")), "old");
  EXPECT_THAT(Names(), ElementsAre("log.sbp"));
}

TEST_F(SafeFileTest, KeptPiecesNeverReplaceAFile) {
  // A file already at the kept name makes KeepAs choose another one: the expected names put a
  // number before ".partial", starting at 2 and rising with each further piece.
  Write(Path("log.sbp.partial"), "earlier");
  std::vector<std::string> kept;
  for (const char* text : {"one", "two"}) {
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(Path("log.sbp")));
    Put(w, text);
    kept.push_back(w.KeepAs(Path("log.sbp.partial")));
  }
  // KeepAs returns the path it actually used, not the one it was asked for.
  EXPECT_THAT(kept, ElementsAre(Path("log.sbp.2.partial"), Path("log.sbp.3.partial")));
  EXPECT_EQ(Read(Path("log.sbp.partial")), "earlier");
  EXPECT_EQ(Read(Path("log.sbp.2.partial")), "one");
  EXPECT_EQ(Read(Path("log.sbp.3.partial")), "two");
  EXPECT_THAT(Names(), ElementsAre("log.sbp.2.partial", "log.sbp.3.partial", "log.sbp.partial"));
}

TEST_F(SafeFileTest, FailuresSayWhy) {
  SafeFileWriter w;
  // The folder "missing" does not exist, so Open fails and sets an error text; Commit on a writer
  // that never opened fails as well.
  EXPECT_FALSE(w.Open(Path("missing/log.sbp")));
  EXPECT_FALSE(w.Error().empty());
  EXPECT_FALSE(w.Commit());
  // A target that is a folder cannot be replaced: the bytes stay for KeepAs.
  std::filesystem::create_directories(folder_ / "dir.sbp" / "inside");
  // Open only needs the folder to exist, so it succeeds here; renaming onto the non-empty folder
  // is what makes Commit fail.
  ASSERT_TRUE(w.Open(Path("dir.sbp")));
  Put(w, "data");
  EXPECT_FALSE(w.Commit());
  EXPECT_FALSE(w.Error().empty());
  // KeepAs still works after a failed Commit and returns the path the bytes went to.
  EXPECT_EQ(Read(w.KeepAs(Path("dir.sbp.partial"))), "data");
}

// A name with no slash yields ".", and one whose only slash is the first yields "/" rather than an
// empty string.
TEST(FolderOf, PathsAndBareNames) {
  EXPECT_EQ(FolderOf("/data/log.sbp"), "/data");
  EXPECT_EQ(FolderOf("/log.sbp"), "/");
  EXPECT_EQ(FolderOf("log.sbp"), ".");
}

}  // namespace
}  // namespace zq37
