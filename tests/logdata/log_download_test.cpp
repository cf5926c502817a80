// The log download against the simulated watch, on the virtual clock: the
// blocks it asks for, the file it leaves, what it tells the user, and what
// happens to the file and the watch's log when something goes wrong.
#include "logdata/log_download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "link/com_port.h"
#include "link/message_ids.h"
#include "logdata/log_area.h"
#include "logdata/point_table.h"
#include "sim/watch_memory.h"
#include "tests/logdata/log_download_fixture.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using namespace test;  // the download fixture

TEST_F(LogDownloadTest, TenThousandByteLogComesInTwoBlocksAndEqualsTheWatchsRecords) {
  // 10000 bytes hold 312 whole records: 9984 bytes, blocks of 8192 and 1792.
  sim::WatchConfig c;
  c.logPoints = 312;
  Plug(c);
  const DownloadResult r = Download();

  EXPECT_EQ(r.outcome, DownloadOutcome::kDone);
  EXPECT_EQ(r.points, 312u);
  EXPECT_THAT(BlockRequests(), ElementsAre(Block{0x10000, 8192}, Block{0x12000, 1792}));
  const Bytes file = ReadFile(Target());
  EXPECT_EQ(file.size(), 64u + 9984u);
  EXPECT_EQ(file, Concat(HeaderOf(kIdentity), WatchRecords(c)));
  EXPECT_THAT(FilesInFolder(), ElementsAre("kim.sbp"));  // no temporary left behind

  ASSERT_EQ(Ui().memoLines.size(), 5u);
  EXPECT_EQ(Ui().memoLines[0],
            "DLG addr=00010000h,size=00400000h,cyc_start=00010000h,cyc_blank=00012700h");
  EXPECT_EQ(Ui().memoLines[1], ".........");
  EXPECT_EQ(Ui().memoLines[2], "Start downloading(9984 bytes)...");
  uint32_t cum = 0;
  for (uint8_t b : WatchRecords(c)) cum += b;
  char tail[64];
  std::snprintf(tail, sizeof tail, ",rty0,Ecks=0,Ea0=0,Elen=0 cum=%08xh\r\n", cum);
  EXPECT_THAT(Ui().memoLines[3], StartsWith("===Summary===\r\n9KB,0."));
  EXPECT_THAT(Ui().memoLines[3], HasSubstr(tail));
  EXPECT_EQ(Ui().memoLines[4], "Saved " + Target().string() + " (312 points)");
  EXPECT_TRUE(Ui().messages.empty());

  // The table holds every record; the gauge went to the end and gave its
  // Tag back; the cursor is the arrow again.
  EXPECT_EQ(pointTable.PointRowCounter(), 312u);
  EXPECT_EQ(pointTable.RowCount(), 313u);
  EXPECT_EQ(Ui().gaugeMax, 9984u);
  EXPECT_EQ(Ui().gaugePosition, 9984u);
  EXPECT_EQ(Ui().gaugeTag, 1);
  EXPECT_FALSE(Ui().busy);
}

TEST_F(LogDownloadTest, WrappedLogReadsToTheAreasEndThenFromItsStart) {
  sim::WatchConfig c;
  c.logPoints = 600;  // 300 records before the end of the area, 300 after its start
  c.wrappedLog = true;
  Plug(c);
  const DownloadResult r = Download(/*header=*/false);

  EXPECT_EQ(r.outcome, DownloadOutcome::kDone);
  const uint32_t start = 0x410000 - 300 * 32;
  EXPECT_THAT(BlockRequests(), ElementsAre(Block{start, 8192}, Block{start + 8192, 1408},
                                           Block{0x10000, 8192}, Block{0x12000, 1408}));
  EXPECT_EQ(ReadFile(Target()), WatchRecords(c));
}

TEST_F(LogDownloadTest, EmptyLogWritesNoFile) {
  sim::WatchConfig c;
  c.logPoints = 0;
  Plug(c);
  const DownloadResult r = Download();
  EXPECT_EQ(r.outcome, DownloadOutcome::kNoLogData);
  EXPECT_TRUE(r.pointsKnown);
  EXPECT_EQ(r.points, 0u);
  EXPECT_THAT(Ui().messages, ElementsAre("No log data!"));
  EXPECT_TRUE(BlockRequests().empty());
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(LogDownloadTest, NoToOverwriteSendsNothingAndLeavesTheFile) {
  Plug({});
  WriteFile(Target(), {1, 2, 3});
  Ui().answers = {false};
  const DownloadResult r = Download();
  EXPECT_EQ(r.outcome, DownloadOutcome::kOverwriteRefused);
  EXPECT_THAT(Ui().questions, ElementsAre(Target().string() + " exists!\r\nOverwrite?"));
  ASSERT_EQ(Requests().size(), 1u);  // the log-area request only
  EXPECT_EQ(Requests()[0][4], kMsgLogAreaInfo);
  EXPECT_EQ(ReadFile(Target()), (Bytes{1, 2, 3}));
}

TEST_F(LogDownloadTest, WrongLengthAnswerIsAskedForAgainWithoutARetryLine) {
  sim::WatchConfig c;
  c.logPoints = 312;
  c.faults.wrongLength = 2;  // answer 1 is the log area, 2 the first block
  Plug(c);
  const DownloadResult r = Download(/*header=*/false);
  EXPECT_EQ(r.outcome, DownloadOutcome::kDone);
  EXPECT_THAT(BlockRequests(), ElementsAre(Block{0x10000, 8192}, Block{0x10000, 8192},
                                           Block{0x12000, 1792}));
  EXPECT_THAT(Ui().memoLines, Not(Contains(StartsWith("Timeout"))));
  EXPECT_THAT(r.summary, HasSubstr(",rty0,"));
  EXPECT_EQ(ReadFile(Target()), WatchRecords(c));
}

TEST_F(LogDownloadTest, LateAndDoubledBlockAnswersAreNeverTakenForAnotherBlock) {
  // 1500 records: six blocks, requests 2 to 7 (request 1 is the log area).
  // A block wait gives up after about 720 ms; a late answer still comes, and
  // the answers after it may overtake it. Whatever comes when, the file is
  // the watch's log, or the download fails and says so.
  struct Case {
    const char* what;
    uint32_t lateRequest;
    uint32_t lateMs;
    uint32_t doubleRequest;
    uint32_t points = 1500;
  };
  const Case cases[] = {
      {"first block 820 ms late", 2, 820, 0},
      {"middle block 1.5 s late", 4, 1500, 0},
      {"last block 1.5 s late", 7, 1500, 0},
      {"late answer after the next block's answer", 3, 2000, 0},
      {"late answer three blocks later", 3, 4000, 0},
      {"middle block answered twice", 4, 0, 4},
      {"late and then answered twice", 2, 820, 3},
      // Late by about one retry: the retry's answer comes first, and the late
      // one, of the asked length, during the next block's wait.
      {"first block late by one retry", 2, 1080, 0, 3000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    sim::WatchConfig c;
    c.logPoints = k.points;
    c.faults.lateRequest = k.lateRequest;
    c.faults.lateAnswerMs = k.lateMs;
    c.faults.doubleRequest = k.doubleRequest;
    Plug(c);
    std::filesystem::remove(Target());
    const DownloadResult r = Download(/*header=*/false);
    ASSERT_EQ(r.outcome, DownloadOutcome::kDone);
    EXPECT_EQ(ReadFile(Target()), WatchRecords(c));
    EXPECT_EQ(pointTable.PointRowCounter(), k.points);
  }
}

TEST_F(LogDownloadTest, CopyAfterAPauseDuringTheNextBlocksWaitIsDropped) {
  // Two blocks of 8192 bytes. The first block's answer comes again 250 ms
  // later, after the second block has been asked for and before its answer:
  // a copy of the asked length, which only block 1's twin tells apart.
  sim::WatchConfig c;
  c.logPoints = 512;
  c.answerLatencyUs = 100'000;
  c.faults.doubleRequest = 2;
  c.faults.doubleAnswerMs = 250;
  Plug(c);
  const DownloadResult r = Download(/*header=*/false);
  ASSERT_EQ(r.outcome, DownloadOutcome::kDone);
  EXPECT_EQ(ReadFile(Target()), WatchRecords(c));
  // The copy did arrive in block 2's wait: block 2 was asked for again with
  // a length that tells (and may then come in two pieces).
  const std::vector<Block> asked = BlockRequests();
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[1], (Block{0x12000, 8192}));
  EXPECT_EQ(asked[2], (Block{0x12000, 8160}));
}

TEST_F(LogDownloadTest, AnUnreadLogAreaIsNotTakenForAnEmptyLog) {
  // The watch holds 1234 points but never says where: nothing is
  // downloaded, and the user hears that the area could not be read.
  sim::WatchConfig c;
  c.faults.stallAfter = 0;
  c.faults.wrongLength = 1;
  c.faults.wrongLengthCount = 100;
  Plug(c);
  const DownloadResult r = Download();
  EXPECT_EQ(r.outcome, DownloadOutcome::kAreaUnread);
  EXPECT_THAT(Ui().memoLines, ElementsAre("Read Log Info failed !"));
  ASSERT_EQ(Ui().messages.size(), 1u);
  EXPECT_THAT(Ui().messages[0], HasSubstr("did not say where its log is"));
  EXPECT_TRUE(BlockRequests().empty());
  EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(LogDownloadTest, NoiseFalseStartsAndABadChecksumAreCountedAndTheFileIsExact) {
  sim::WatchConfig c;
  c.logPoints = 312;
  c.faults.noiseBytes = 40;
  c.faults.falseStarts = 2;
  c.faults.corruptChecksum = 2;  // the first block's answer
  Plug(c);
  const DownloadResult r = Download(/*header=*/false);
  EXPECT_EQ(r.outcome, DownloadOutcome::kDone);
  // The spoilt answer goes unanswered as far as the wait can tell: one retry.
  EXPECT_THAT(Ui().memoLines, Contains("Timeout:No ack,retry..0"));
  // Three block answers with two false starts each (the log-area answer came
  // before the counters were reset), one checksum byte wrong.
  EXPECT_THAT(r.summary, HasSubstr(",rty1,Ecks=1,Ea0=6,Elen=0 "));
  EXPECT_EQ(ReadFile(Target()), WatchRecords(c));
}

TEST_F(LogDownloadTest, BlockNeverAnsweredFailsAndKeepsTheOldFileAndThePartialOne) {
  // The watch answers the log area and the first block, then stalls (table
  // row 1) or is unplugged (row 2). A silent watch is asked four times; one
  // that is gone is not asked again, and says so before the box. Either way
  // the failure lines, the old file whole, the received block kept apart, no
  // erase.
  struct Case {
    const char* name;
    sim::SimFaults faults;
    int retries;
  };
  sim::SimFaults stall, vanish;
  stall.stallAfter = 2;
  vanish.vanishAfter = 2;
  for (const Case& k : {Case{"stall", stall, 4}, Case{"vanish", vanish, 1}}) {
    SCOPED_TRACE(k.name);
    sim::WatchConfig c;
    c.logPoints = 312;
    c.faults = k.faults;
    Plug(c);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    WriteFile(Target(), {9, 9, 9});
    Ui().answers = {true};  // overwrite
    const uint64_t startMs = link_->NowMs();
    const DownloadResult r = Download(/*header=*/true, /*autoClear=*/true);

    EXPECT_EQ(r.outcome, DownloadOutcome::kFailed);
    EXPECT_LT(link_->NowMs() - startMs, 5000u);
    EXPECT_EQ(std::count(Ui().memoLines.begin(), Ui().memoLines.end(),
                         "Timeout:No ack,retry..0"),
              k.retries);
    EXPECT_THAT(r.summary, HasSubstr(",rty" + std::to_string(k.retries) + ","));
    const auto gone = std::find(Ui().memoLines.begin(), Ui().memoLines.end(), kWatchGoneLine);
    const auto failed = std::find(Ui().memoLines.begin(), Ui().memoLines.end(),
                                  "Failed to download log data!");
    if (k.retries == 1) {
      EXPECT_LT(gone, failed);
    } else {
      EXPECT_EQ(gone, Ui().memoLines.end());
    }
    const std::string partial = Target().string() + ".partial";
    EXPECT_THAT(Ui().memoLines,
                Contains(partial + " keeps 8192 log bytes (256 points) after the 64-byte header. " +
                         Target().string() + " is left as it was."));
    EXPECT_THAT(Ui().memoLines, Contains("Failed to download log data!"));
    EXPECT_THAT(Ui().memoLines, Contains("Auto clear skipped: the log is not safely on disk."));
    EXPECT_THAT(Ui().messages, ElementsAre("Download failed!"));
    EXPECT_EQ(ReadFile(Target()), (Bytes{9, 9, 9}));
    const Bytes records = WatchRecords(c);
    EXPECT_EQ(ReadFile(partial),
              Concat(HeaderOf(kIdentity), Bytes(records.begin(), records.begin() + 8192)));
    EXPECT_THAT(FilesInFolder(), ElementsAre("kim.sbp", "kim.sbp.partial"));
    EXPECT_FALSE(r.clearRan);
    for (const Bytes& request : Requests()) EXPECT_NE(request[4], kMsgDeviceInfo);
    EXPECT_EQ(pointTable.PointRowCounter(), 256u);  // the rows filled so far stay
    EXPECT_EQ(Ui().gaugeTag, 1);
  }
}

TEST_F(LogDownloadTest, BlockThatKeepsComingWithTheWrongLengthEndsTheDownload) {
  sim::WatchConfig c;
  c.logPoints = 312;
  c.faults.wrongLength = 3;  // from the second block on
  c.faults.wrongLengthCount = 1000;
  Plug(c);
  WriteFile(folder_ / "kim.sbp.partial", {7});  // an older piece is not replaced
  const DownloadResult r = Download(/*header=*/false);
  EXPECT_EQ(r.outcome, DownloadOutcome::kFailed);
  EXPECT_EQ(BlockRequests().size(), 1u + kMaxWrongLengthAnswers);
  EXPECT_THAT(Ui().memoLines,
              Contains("Block at 00012000h answered with a wrong length 4 times!"));
  EXPECT_THAT(Ui().messages, ElementsAre("Download failed!"));
  EXPECT_EQ(r.partialFile, (folder_ / "kim.sbp.2.partial").string());
  const Bytes records = WatchRecords(c);
  EXPECT_EQ(ReadFile(r.partialFile), Bytes(records.begin(), records.begin() + 8192));
  EXPECT_EQ(ReadFile(folder_ / "kim.sbp.partial"), Bytes{7});
  EXPECT_THAT(FilesInFolder(), ElementsAre("kim.sbp.2.partial", "kim.sbp.partial"));
}

TEST_F(LogDownloadTest, AutoClearAfterTheFileIsSavedAwaitsTheQuickEraseEnd) {
  sim::WatchConfig c;
  c.logPoints = 312;
  Plug(c);
  const DownloadResult r = Download(/*header=*/true, /*autoClear=*/true);
  EXPECT_EQ(r.outcome, DownloadOutcome::kDone);
  EXPECT_TRUE(r.LogCleared());
  EXPECT_THAT(Ui().memoLines, ElementsAre(StartsWith("DLG"), ".........", StartsWith("Start"),
                                          StartsWith("===Summary==="), StartsWith("Saved "),
                                          "Clearing log data...", "Log data cleared successfully"));
  // The quick erase: 5 with sub-code 4, answered by 132 when done.
  EXPECT_EQ(Requests().back(), (Bytes{0xA0, 0xA2, 0x02, 0x00, 0x05, 0x04, 0x09, 0x00, 0xB0, 0xB3}));
  EXPECT_EQ(ReadFile(Target()).size(), 64u + 9984u);
  EXPECT_EQ(Ui().gaugePosition, 100u);
  // The watch's log is empty now.
  ASSERT_EQ(ReadLogAreaInfo(), 0);
  EXPECT_EQ(LoggedBytes(LogAreaInfo), 0u);
}

TEST_F(LogDownloadTest, EveryByteInButNoFileInPlaceMeansNoAutoClear) {
  // Every byte of the log arrives, but the file cannot be put in place: a
  // folder takes its name while the blocks come in (row 1), or the folder
  // goes away (row 2, a memory stick pulled). The transfer is complete, the
  // file is not saved, and the watch holds the only copy: no erase.
  struct Case {
    const char* name;
    bool folderOfThatName;
  };
  std::vector<Case> cases = {{"a folder of that name", true}};
#ifndef _WIN32
  // Windows keeps a folder whose file is open.
  cases.push_back({"the folder gone", false});
#endif
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    sim::WatchConfig c;
    c.logPoints = 312;
    Plug(c);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // Once the file is being written (the waits before it pump too).
    const auto writing = [this] {
      std::error_code absent;
      return !std::filesystem::is_empty(folder_, absent) && !absent;
    };
    if (k.folderOfThatName) {
      Ui().onPump = [this, writing] {
        if (writing()) std::filesystem::create_directories(Target() / "photos");
      };
    } else {
      Ui().onPump = [this, writing] {
        if (writing()) std::filesystem::remove_all(folder_);
      };
    }
    const DownloadResult r = Download(/*header=*/true, /*autoClear=*/true);

    EXPECT_EQ(r.bytesReceived, 312u * 32);
    EXPECT_EQ(r.outcome, DownloadOutcome::kFailed);
    EXPECT_FALSE(r.clearRan);
    EXPECT_THAT(Ui().memoLines, Contains("Auto clear skipped: the log is not safely on disk."));
    for (const Bytes& request : Requests()) EXPECT_NE(request[4], kMsgDeviceInfo);
    ASSERT_EQ(ReadLogAreaInfo(), 0);
    EXPECT_EQ(LoggedBytes(LogAreaInfo), 312u * 32);
  }
}

TEST_F(LogDownloadTest, NameThatCannotBeAFileSaysWhyBeforeAnythingIsAsked) {
  Plug({});
  std::filesystem::create_directories(folder_ / "taken.sbp");
  struct Case {
    std::filesystem::path target;
    std::string why;
  };
  for (const Case& c : {Case{folder_ / "no" / "such.sbp", "there is no folder " + (folder_ / "no").string()},
                        Case{folder_ / "taken.sbp", "there is a folder of that name"}}) {
    Ui().messages.clear();
    Ui().answers = {true};
    const DownloadResult r = DownloadLog(DownloadRequest{c.target.string(), true, false, kIdentity});
    EXPECT_EQ(r.outcome, DownloadOutcome::kCreateFailed);
    EXPECT_THAT(Ui().messages,
                ElementsAre("Create file " + c.target.string() + " failed: " + c.why + "."));
  }
  EXPECT_TRUE(Ui().questions.empty());  // no "exists! Overwrite?" for a folder
  EXPECT_TRUE(BlockRequests().empty());
  EXPECT_THAT(FilesInFolder(), ElementsAre("taken.sbp"));
}

// Every byte arrived, but a folder took the file's name meanwhile: the
// rename fails, and the whole log is kept beside it.
TEST_F(LogDownloadTest, FolderInTheTargetsPlaceKeepsEveryByteAsPartial) {
  sim::WatchConfig c;
  c.logPoints = 312;
  Plug(c);
  Ui().onPump = [this] {
    if (!BlockRequests().empty()) std::filesystem::create_directories(Target());
  };
  const DownloadResult r = Download(/*header=*/true, /*autoClear=*/true);

  EXPECT_EQ(r.outcome, DownloadOutcome::kFailed);
  const std::string partial = Target().string() + ".partial";
  EXPECT_EQ(r.partialFile, partial);
  EXPECT_EQ(ReadFile(partial), Concat(HeaderOf(kIdentity), WatchRecords(c)));
  EXPECT_THAT(Ui().memoLines,
              Contains("Saving " + Target().string() + " failed: there is a folder of that name."));
  EXPECT_THAT(Ui().memoLines,
              Contains(partial + " keeps 9984 log bytes (312 points) after the 64-byte header."));
  EXPECT_THAT(Ui().memoLines, Contains("Auto clear skipped: the log is not safely on disk."));
  EXPECT_THAT(Ui().messages, ElementsAre("Download failed!"));
  EXPECT_THAT(FilesInFolder(), ElementsAre("kim.sbp", "kim.sbp.partial"));  // no temporary file
}

#ifndef _WIN32
// A file size limit stands in for a full disk; Windows has none.
// The disk fills up in the middle of a block. The line names the log bytes
// the kept file holds, not the blocks received, and not the header.
TEST_F(LogDownloadTest, FullDiskReportsTheLogBytesTheKeptFileHolds) {
  sim::WatchConfig c;
  c.logPoints = 1234;
  Plug(c);
  // A file size limit stands in for the full disk: writes beyond it fail
  // part way, as on a disk with that much room.
  constexpr rlim_t kRoom = 64 + 20000;
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = before;
  limited.rlim_cur = kRoom;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const DownloadResult r = Download();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(r.outcome, DownloadOutcome::kFailed);
  const std::string partial = Target().string() + ".partial";
  const Bytes kept = ReadFile(partial);
  ASSERT_EQ(kept.size(), kRoom);
  const Bytes records = WatchRecords(c);
  EXPECT_EQ(kept, Concat(HeaderOf(kIdentity), Bytes(records.begin(), records.begin() + 20000)));
  EXPECT_THAT(Ui().memoLines,
              Contains(partial + " keeps 20000 log bytes (625 points) after the 64-byte header."));
  EXPECT_THAT(Ui().memoLines,
              Contains("Writing " + Target().string() +
                       " failed: the file system takes no larger file."));
  EXPECT_THAT(FilesInFolder(), ElementsAre("kim.sbp.partial"));
}
#endif

TEST(LogDownloadNoPort, SaysSoAndSendsNothing) {
  test::SimulatedLink link({}, /*openPort=*/false);
  const DownloadResult r = DownloadLog(DownloadRequest{"x.sbp", true, false, kIdentity});
  EXPECT_EQ(r.outcome, DownloadOutcome::kNoPort);
  EXPECT_THAT(link.ui.messages, ElementsAre("Com port error!"));
  EXPECT_TRUE(link.watch->Requests().empty());
}

}  // namespace
}  // namespace zq37
