// Downloads that stop: a stop asked for during the last block still saves
// the whole file but erases nothing, and a watch that stalls before any log
// byte arrives leaves no file at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/message_ids.h"
#include "link/transfer_stop.h"
#include "logdata/log_area.h"
#include "logdata/log_download.h"
#include "tests/logdata/log_download_fixture.h"

namespace zq37 {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace test;  // the download fixture

TEST_F(LogDownloadTest, StopDuringTheLastBlockSavesTheLogButErasesNothing) {
  for (const StopCause cause : {StopCause::kCancel, StopCause::kInterrupt}) {
    SCOPED_TRACE(static_cast<int>(cause));
    sim::WatchConfig c;
    c.logPoints = 312;  // two blocks
    Plug(c);
    std::filesystem::remove(Target());
    // Once the last block has been asked for, the user stops.
    Ui().onPump = [this, cause] {
      if (BlockRequests().size() == 2) RequestTransferStop(cause);
    };
    const DownloadResult r = Download(/*header=*/true, /*autoClear=*/true);

    EXPECT_EQ(r.outcome, DownloadOutcome::kDone);
    EXPECT_EQ(ReadFile(Target()), Concat(HeaderOf(kIdentity), WatchRecords(c)));
    EXPECT_THAT(Ui().memoLines, Contains("Auto clear skipped: the download was stopped."));
    EXPECT_FALSE(r.clearRan);
    for (const Bytes& request : Requests()) EXPECT_NE(request[4], kMsgDeviceInfo);
    ASSERT_EQ(ReadLogAreaInfo(), 0);
    EXPECT_EQ(LoggedBytes(LogAreaInfo), 312u * 32);
  }
}

TEST_F(LogDownloadTest, StallBeforeAnyLogByteKeepsNoFile) {
  // The watch answers where its log is, then says nothing more: the file
  // being written holds the header alone, which is not kept.
  sim::WatchConfig c;
  c.logPoints = 312;
  c.faults.stallAfter = 1;
  Plug(c);
  const DownloadResult r = Download(/*header=*/true);

  EXPECT_EQ(r.outcome, DownloadOutcome::kFailed);
  EXPECT_EQ(r.partialFile, "");
  EXPECT_THAT(Ui().memoLines, Contains("No log data arrived; no file is kept."));
  EXPECT_THAT(Ui().memoLines, Not(Contains(HasSubstr("keeps 0 log bytes"))));
  EXPECT_THAT(FilesInFolder(), IsEmpty());
}

}  // namespace
}  // namespace zq37
