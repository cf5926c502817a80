// Loading SBP files from disk: sizes, the 8 MiB cap and the failures; the
// check that the bytes look like a log of the watch.
#include "logdata/sbp_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/logdata/record_bytes.h"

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

namespace zq37 {
namespace {

// Each case: one field of otherwise good records made impossible. A log
// whose records are half impossible still looks like a log; more than half
// does not.
TEST(LooksLikeSbpLog, JudgesEachFieldItChecks) {
  struct Case {
    const char* name;
    std::function<void(sim::LogFix&)> spoil;
    bool impossible;
  };
  const Case cases[] = {
      {"good", [](sim::LogFix&) {}, false},
      {"day_0", [](sim::LogFix& f) { f.utc &= ~(0x1Fu << 17); }, true},
      {"month_count_0_is_december", [](sim::LogFix& f) { f.utc &= (1u << 22) - 1; }, false},
      {"hour_31_is_a_possible_date", [](sim::LogFix& f) { f.utc |= 0x1Fu << 12; }, false},
      {"msec_999", [](sim::LogFix& f) { f.msec = 999; }, false},
      {"msec_1000", [](sim::LogFix& f) { f.msec = 1000; }, true},
      {"lat_90", [](sim::LogFix& f) { f.lat = -900000000; }, false},
      {"lat_beyond_90", [](sim::LogFix& f) { f.lat = 900000001; }, true},
      {"lon_beyond_180", [](sim::LogFix& f) { f.lon = -1800000001; }, true},
  };
  for (const Case& c : cases) {
    for (int spoilt : {2, 3}) {
      std::vector<uint8_t> log;
      for (int i = 0; i < 4; ++i) {
        sim::LogFix fix = test::WorkedExampleFix();
        if (i < spoilt) c.spoil(fix);
        const test::RecordBytes bytes = test::EncodeRecord(fix);
        log.insert(log.end(), bytes.begin(), bytes.end());
      }
      const bool expected = !(c.impossible && spoilt == 3);
      EXPECT_EQ(LooksLikeSbpLog(log.data(), static_cast<uint32_t>(log.size())), expected)
          << c.name << ", " << spoilt << " of 4 spoilt";
    }
  }
}

}  // namespace
}  // namespace zq37
