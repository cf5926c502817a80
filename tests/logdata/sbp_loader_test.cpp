// Loading SBP files from disk: sizes, the 8 MiB cap and the failures.
#include "logdata/sbp_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zq37 {
namespace {

class SbpLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("zq37_loader_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A file of `size` bytes counting 0, 1, 2, ... so that a wrong offset shows.
  std::string FileOf(size_t size) {
    const std::string path = (folder_ / ("f" + std::to_string(size) + ".sbp")).string();
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (size > 0) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(SbpLoaderTest, ReadsWholeFilesUpToTheCap) {
  for (const size_t size : {size_t{1}, size_t{100}, size_t{kMaxSbpFileBytes},
                            size_t{kMaxSbpFileBytes} + 1, size_t{kMaxSbpFileBytes} + 100000}) {
    SCOPED_TRACE(size);
    const SbpFileImage image = LoadSbpFile(FileOf(size));
    const size_t loaded = std::min<size_t>(size, kMaxSbpFileBytes);
    EXPECT_EQ(image.result, kSbpLoadOk);
    EXPECT_EQ(image.byteCount, loaded);
    ASSERT_EQ(image.bytes.size(), loaded);
    EXPECT_EQ(image.bytes.back(), static_cast<uint8_t>((loaded - 1) * 7));
    EXPECT_EQ(image.truncated, size > kMaxSbpFileBytes);
  }
}

TEST_F(SbpLoaderTest, FailsWithItsCodes) {
  EXPECT_EQ(LoadSbpFile((folder_ / "missing.sbp").string()).result, kSbpLoadCannotOpen);
  EXPECT_EQ(LoadSbpFile(FileOf(0)).result, kSbpLoadNothingRead);
  // A folder opens on POSIX systems, but reading it fails.
  EXPECT_EQ(LoadSbpFile(folder_.string()).result, kSbpLoadNothingRead);
}

}  // namespace
}  // namespace zq37
