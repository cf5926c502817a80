// The log download's test fixture: a simulated watch on the virtual clock,
// a scratch folder for the file, and what the watch holds and was asked.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/message_ids.h"
#include "logdata/log_area.h"
#include "logdata/log_download.h"
#include "logdata/point_table.h"
#include "logdata/sbp_header.h"
#include "sim/watch_memory.h"
#include "tests/support/simulated_link.h"

namespace zq37::test {

using Bytes = std::vector<uint8_t>;
using Block = std::pair<uint32_t, uint32_t>;  // address, length

// The same identity feeds DownloadLog and HeaderOf, so the expected header matches the one
// written.
inline const SbpIdentity kIdentity{"kim", 12345, 1, "V1.4Z0104O"};

// A file that cannot be opened reads as no bytes.
inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The records the simulated watch holds, oldest first.
inline Bytes WatchRecords(const sim::WatchConfig& c) {
  // The records are rebuilt from the config's seed and layout alone, independent of any running
  // link, to serve as the expected log content.
  sim::WatchMemory memory(
      sim::LogLayout{c.seed, c.logPoints, c.logAreaAddress, c.logAreaSize, c.wrappedLog,
                     c.logStyle});
  return memory.LoggedRecords();
}

inline Bytes HeaderOf(const SbpIdentity& identity) {
  Bytes header(kSbpHeaderSize);
  BuildSbpHeader(identity, std::span<uint8_t, kSbpHeaderSize>(header.data(), kSbpHeaderSize));
  return header;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each test plugs its own watch with Plug before downloading. Ui and Requests read through link_,
// so they need a plugged link.
class LogDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs and tests from sharing a folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("zq37_download_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // Both are program globals, written by earlier tests or downloads.
    LogAreaInfo = LogAreaInfoRecord{};
    pointTable = PointTable();
  }
  void TearDown() override {
    // The link is released before the folder is removed.
    link_.reset();
    std::filesystem::remove_all(folder_);
  }

  void Plug(const sim::WatchConfig& config) {
    config_ = config;
    link_.reset();  // a link leaving uninstalls the platform: the old one goes first
    link_ = std::make_unique<test::SimulatedLink>(config);
  }
  test::RecordingUi& Ui() { return link_->ui; }
  const std::vector<Bytes>& Requests() { return link_->watch->Requests(); }

  // The block requests sent, as (address, length).
  std::vector<Block> BlockRequests() {
    std::vector<Block> blocks;
    for (const Bytes& r : Requests()) {
      if (r[4] != kMsgReadMemory) continue;
      // A request carries its message id in byte 4, a little-endian address in bytes 5–8, and a
      // length in bytes 9–10. The cast on byte 8 keeps the shift by 24 from overflowing int when
      // that byte is 0x80 or more.
      blocks.emplace_back(r[5] | r[6] << 8 | r[7] << 16 | uint32_t{r[8]} << 24, r[9] | r[10] << 8);
    }
    return blocks;
  }

  DownloadResult Download(bool header = true, bool autoClear = false) {
    return DownloadLog(DownloadRequest{Target().string(), header, autoClear, kIdentity});
  }
  std::filesystem::path Target() const { return folder_ / "kim.sbp"; }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    // Sorting makes ElementsAre independent of the order the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
  // config_ holds the config of the last Plug.
  sim::WatchConfig config_;
  std::unique_ptr<test::SimulatedLink> link_;
};

}  // namespace zq37::test
