// What both Speeds windows show, decided once: the chooser's entries, the
// session chosen, the stretch chosen and the stretches left out and put back.
#include "analysis/speeds_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/analysis/synthetic_session.h"

namespace {

using namespace zq37;
using namespace zq37::analysis;
using zq37::test::SyntheticSession;

constexpr int64_t kStart = SyntheticSession::kStartMs;
constexpr int64_t kAfternoon = kStart + 3 * 3600000;

// A morning with a 30 kn burst, and an afternoon whose last 100 s are a
// drive home at 60 kn.
std::vector<SbpRecord> TwoSessions() {
  std::vector<SbpRecord> all =
      SyntheticSession(1).Sail(120, 20, 0).Sail(2, 30, 0).Sail(120, 20, 0).Records();
  const std::vector<SbpRecord> afternoon =
      SyntheticSession(1, 22, 90, 4.1, 3 * 3600).Sail(300, 22, 90).Sail(100, 60, 0).Records();
  all.insert(all.end(), afternoon.begin(), afternoon.end());
  return all;
}

TEST(SpeedsChoice, ALogOfOneSessionHasNothingToChoose) {
  SpeedsChoice choice(SyntheticSession(1).Sail(300, 20, 0).Records(), {});
  EXPECT_FALSE(choice.HasChooser());
  EXPECT_EQ(choice.Chosen(), 0);
  EXPECT_FALSE(choice.Choose(SpeedsChoice::kAllSessions));
  EXPECT_FALSE(choice.Choose(1));
  ASSERT_EQ(choice.ChooserEntries().size(), 1u);
  EXPECT_EQ(choice.EntryOfSession(0), 0);
  EXPECT_EQ(choice.Shown().log.samples.size(), 301u);
}

TEST(SpeedsChoice, EachSessionOrTheBestOfEachIsShownWithItsOwnSummary) {
  SpeedsChoice choice(TwoSessions(), {});
  ASSERT_TRUE(choice.HasChooser());
  const std::vector<std::string> entries = choice.ChooserEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], "All sessions: best of each result");
  EXPECT_EQ(entries[1], "Session 1: 2024-06-01 12:00:00 UTC, 0:04:02, 2.5 km");
  EXPECT_EQ(entries[2].rfind("Session 2: 2024-06-01 15:00:00 UTC, 0:06:40, ", 0), 0u);
  // All sessions first: the best 2 s is the drive's, from the afternoon.
  EXPECT_EQ(choice.Chosen(), SpeedsChoice::kAllSessions);
  EXPECT_EQ(choice.Rows()[0].result->session, 1u);
  EXPECT_NEAR(ToKnots(choice.Rows()[0].result->speed), 60, 0.01);

  ASSERT_TRUE(choice.Choose(choice.SessionOfEntry(1)));
  EXPECT_EQ(choice.Chosen(), 0);
  EXPECT_NEAR(ToKnots(choice.Rows()[0].result->speed), 30, 0.01);
  EXPECT_EQ(choice.Shown().log.samples.front().timeMs, kStart);
  EXPECT_EQ(choice.Shown().log.samples.back().timeMs, kStart + 242000);
  EXPECT_FALSE(choice.Choose(2));
  EXPECT_EQ(choice.Chosen(), 0);

  // The drive left out: only the afternoon's summary counts its records.
  choice.SetLeftOut({{kAfternoon + 300500, kAfternoon + 400000}});
  EXPECT_EQ(choice.Summary().find("left out by you"), std::string::npos) << choice.Summary();
  ASSERT_TRUE(choice.Choose(1));
  EXPECT_NE(choice.Summary().find("100 left out by you"), std::string::npos) << choice.Summary();
  EXPECT_NEAR(ToKnots(choice.Rows()[0].result->speed), 22, 0.01);
}

TEST(SpeedsChoice, AChosenStretchIsLeftOutGreyedListedAndPutBack) {
  SpeedsChoice choice(TwoSessions(), {});
  ASSERT_TRUE(choice.Choose(1));
  EXPECT_EQ(choice.ChosenStretchLine(), "Shift+drag across the plot to choose a stretch.");
  EXPECT_FALSE(choice.CanLeaveOut());
  // Dragged from right to left.
  choice.ChooseStretch(kAfternoon + 400000, kAfternoon + 300500);
  EXPECT_EQ(choice.ChosenStretchLine(), "Chosen: 15:05:00\u201315:06:40 (UTC)");
  ASSERT_TRUE(choice.CanLeaveOut());
  const LeftOut drive{kAfternoon + 300500, kAfternoon + 400000};
  EXPECT_EQ(choice.WithChosenLeftOut(), std::vector<LeftOut>{drive});
  EXPECT_TRUE(choice.LeftOutSpans().empty());  // until the window applies it

  choice.SetLeftOut(choice.WithChosenLeftOut());
  EXPECT_FALSE(choice.ChosenStretch());
  EXPECT_NEAR(ToKnots(choice.Rows()[0].result->speed), 22, 0.01);
  ASSERT_EQ(choice.LeftOutLines().size(), 1u);
  EXPECT_EQ(choice.LeftOutLines()[0].rfind("Left out by you: 15:05:00\u201315:06:40, ", 0), 0u);
  // The drive's own samples, as logged (and cleaned: its first step from
  // 22 to 60 kn is a spike), to be drawn grey; none in the morning.
  const std::vector<std::vector<Sample>> greyed = choice.LeftOutSamples();
  ASSERT_EQ(greyed.size(), 1u);
  EXPECT_GT(greyed[0].size(), 90u);
  for (const Sample& s : greyed[0]) {
    EXPECT_TRUE(s.timeMs >= drive.fromMs && s.timeMs <= drive.toMs) << s.timeMs;
    EXPECT_NEAR(ToKnots(s.speed), 60, 0.01);
  }
  ASSERT_TRUE(choice.Choose(0));
  EXPECT_TRUE(choice.LeftOutSamples()[0].empty());
  // The list still names the stretch: it belongs to the file, not the view.
  EXPECT_EQ(choice.LeftOutLines().size(), 1u);

  ASSERT_TRUE(choice.Choose(1));
  choice.SetLeftOut(choice.WithoutEntry(0));
  EXPECT_TRUE(choice.LeftOutLines().empty());
  EXPECT_NEAR(ToKnots(choice.Rows()[0].result->speed), 60, 0.01);
}

}  // namespace
