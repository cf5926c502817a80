// The log-area request, the checks on what the watch says about its area,
// and the download's summary line.
#include "logdata/log_area.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "logdata/download_summary.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;

// ReadLogAreaInfo writes the global LogAreaInfo, so the test starts from an empty record.
TEST(ReadLogAreaInfo, TakesTheFourValuesOrKeepsTheOldOnes) {
  LogAreaInfo = LogAreaInfoRecord{};
  {
    sim::WatchConfig c;
    c.logPoints = 100;
    c.wrappedLog = true;
    test::SimulatedLink link(c);
    ASSERT_EQ(ReadLogAreaInfo(), 0);
    EXPECT_THAT(link.ui.memoLines,
                ElementsAre("DLG addr=00010000h,size=00400000h,cyc_start=0040f9c0h,"
                            "cyc_blank=00010640h"));
    // Records are 32 bytes. In the wrapped log, 0x410000 − 0x40f9c0 = 1600 bytes lie before the
    // area's end and 0x10640 − 0x10000 = 1600 lie after its start: 3200 bytes, 100 points.
    EXPECT_EQ(LoggedBytes(LogAreaInfo), 100u * 32u);
  }
  // These values are kept so that the all-answers-short case below can show that a failed read
  // leaves them untouched.
  const LogAreaInfoRecord before = LogAreaInfo;
  // Each pass sets one fault field through a pointer to member. A value of 1 spoils only the first
  // answer, so the second request succeeds and only the final values are logged.
  for (auto fault : {&sim::SimFaults::dropAnswer, &sim::SimFaults::wrongLength}) {
    // One answer lost, or one byte short of its 16: asked again.
    sim::WatchConfig c;
    c.faults.*fault = 1;
    test::SimulatedLink link(c);
    EXPECT_EQ(ReadLogAreaInfo(), 0);
    EXPECT_EQ(link.watch->Requests().size(), 2u);
    EXPECT_THAT(link.ui.memoLines, ElementsAre(::testing::StartsWith("DLG addr=")));
  }
  LogAreaInfo = before;
  {
    // Every answer short: three tries, then the old values stay.
    sim::WatchConfig c;
    c.faults.wrongLength = 1;
    c.faults.wrongLengthCount = 100;
    test::SimulatedLink link(c);
    // With 100 spoilt answers, every try fails. The read stops after its third request and returns
    // 1.
    EXPECT_EQ(ReadLogAreaInfo(), 1);
    EXPECT_EQ(link.watch->Requests().size(), 3u);
    EXPECT_THAT(link.ui.memoLines, ElementsAre("Read Log Info failed !"));
    EXPECT_EQ(LogAreaInfo.cyc_start, before.cyc_start);
    EXPECT_EQ(LogAreaInfo.cyc_blank, before.cyc_blank);
  }
}

TEST(LogArea, OnlyAreasThatHoldTheirLogAreRead) {
  struct Case {
    const char* name;
    LogAreaInfoRecord info;
    bool consistent;
  };
  // The cases require the start to lie inside [addr, addr+size) and the blank to lie inside [addr,
  // addr+size]. A blank exactly at the end is allowed, but a start there is not. A zero size is
  // rejected. So is an area whose end passes 2^32, such as 0xFFFF0000 + 0x20000.
  const Case cases[] = {
      {"empty log", {0x10000, 0x400000, 0x10000, 0x10000}, true},
      {"full, ends at the area's end", {0x10000, 0x400000, 0x10000, 0x410000}, true},
      {"wrapped", {0x10000, 0x400000, 0x400000, 0x20000}, true},
      {"start at the area's end", {0x10000, 0x400000, 0x410000, 0x10000}, false},
      {"start before the area", {0x10000, 0x400000, 0x0, 0x10000}, false},
      {"blank past the area", {0x10000, 0x400000, 0x10000, 0x410020}, false},
      {"no area", {0x10000, 0, 0x10000, 0x10000}, false},
      {"area past 4 GiB", {0xFFFF0000, 0x20000, 0xFFFF0000, 0xFFFF0000}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(LogAreaIsConsistent(c.info), c.consistent) << c.name;
}

TEST(DownloadSummary, FiguresInTheirFields) {
  struct Case {
    DownloadFigures figures;
    const char* text;
  };
  // Figures are bytes, ms, retries, Ecks, Ea0, Elen and cum. KB is bytes/1000 truncated, so 9984
  // gives 9. Seconds and the rate are cut to one decimal, not rounded: 262144/4321 = 60.67 shows
  // as 60.6, and 51299 ms as 51.2. cum is shown as eight lowercase hex digits.
  const Case cases[] = {
      {{262144, 4321, 0, 0, 0, 0, 0},
       "===Summary===\r\n262KB,4.3sec,60.6KBPS,rty0,Ecks=0,Ea0=0,Elen=0 cum=00000000h\r\n"},
      // 0 ms: the rate is bytes / 1.
      {{9984, 0, 4, 1, 6, 2, 0x1F3A2C4},
       "===Summary===\r\n9KB,0.0sec,9984.0KBPS,rty4,Ecks=1,Ea0=6,Elen=2 cum=01f3a2c4h\r\n"},
      {{4194304, 51299, 255, 65535, 0, 0, 0xFFFFFFFF},
       "===Summary===\r\n4194KB,51.2sec,81.7KBPS,rty255,Ecks=65535,Ea0=0,Elen=0 "
       "cum=ffffffffh\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDownloadSummary(c.figures), c.text);
}

}  // namespace
}  // namespace zq37
