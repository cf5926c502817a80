// The rules that real logs need: fix times whose msec counts the minute,
// pauses and holes that count as 0 m, windows exactly as long as they say,
// spikes judged across dropped fixes, and sessions that no result combines.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/speed_results.h"
#include "export/gpsbabel_input.h"
#include "library/session_summary.h"
#include "logdata/sbp_loader.h"
#include "sim/sailing_session.h"
#include "tests/analysis/synthetic_session.h"

using namespace zq37;
using namespace zq37::analysis;
using zq37::test::SyntheticSession;

namespace {

constexpr double kKnotTolerance = 0.01;

double Knots(const WindowResult& w) { return ToKnots(w.speed); }

SpeedAnalysis Analyse(const SyntheticSession& session) {
  const std::vector<SbpRecord> records = session.Records();
  return AnalyseSpeeds(records.data(), records.size());
}

SpeedAnalysis Analyse(const std::vector<uint8_t>& bytes) {
  return AnalyseSbpBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The same records with `msec` counting the milliseconds of the minute.
std::vector<uint8_t> WithMsecOfMinute(std::vector<uint8_t> bytes) {
  for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
    sim::LogFix fix = sim::DecodeLogFix(&bytes[at]);
    fix.msec = static_cast<uint16_t>((fix.utc & 0x3F) * 1000 + fix.msec);
    sim::EncodeLogFix(fix, &bytes[at]);
  }
  return bytes;
}

void ExpectSameResults(const SpeedResults& a, const SpeedResults& b) {
  const std::vector<NamedResult> rowsA = ResultRows(a);
  const std::vector<NamedResult> rowsB = ResultRows(b);
  for (size_t i = 0; i < rowsA.size(); ++i) {
    EXPECT_EQ(rowsA[i].result->found, rowsB[i].result->found) << rowsA[i].key;
    EXPECT_EQ(rowsA[i].result->speed, rowsB[i].result->speed) << rowsA[i].key;
    EXPECT_EQ(rowsA[i].result->startMs, rowsB[i].result->startMs) << rowsA[i].key;
    EXPECT_EQ(rowsA[i].result->endMs, rowsB[i].result->endMs) << rowsA[i].key;
  }
}

// Runs at 21 to 26 kn at 5 Hz, each turned back from the last.
SyntheticSession FiveHertzRuns() {
  SyntheticSession s(5, 21, 0);
  double course = 0;
  for (int knots = 21; knots <= 26; ++knots, course = 180 - course) s.Sail(40, knots, course);
  return s;
}

TEST(RealLogRules, MsecOfTheMinuteGivesTheSameResultsGpxPointsAndSessions) {
  struct Case {
    const char* name;
    std::vector<uint8_t> ofSecond;
    std::vector<uint8_t> ofMinute;
  };
  const Case cases[] = {
      {"5 Hz", FiveHertzRuns().Bytes(), WithMsecOfMinute(FiveHertzRuns().Bytes())},
      {"the simulated watch's real session", sim::BuildSailingLog(3, 6000, {true, false}),
       sim::BuildSailingLog(3, 6000, {true, true})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.ofSecond, c.ofMinute);
    const SpeedAnalysis second = Analyse(c.ofSecond);
    const SpeedAnalysis minute = Analyse(c.ofMinute);
    EXPECT_EQ(minute.log.discarded.badTime, 0u);
    ASSERT_TRUE(minute.results.best10s.found);
    ExpectSameResults(second.results, minute.results);

    const auto size = static_cast<uint32_t>(c.ofSecond.size());
    const GpsBabelInput gpxSecond = PlanGpsBabelInput(FindSbpRecords(c.ofSecond.data(), size));
    const GpsBabelInput gpxMinute = PlanGpsBabelInput(FindSbpRecords(c.ofMinute.data(), size));
    EXPECT_EQ(gpxMinute.kept, gpxSecond.kept);
    EXPECT_EQ(gpxMinute.LeftOut(), 0u);

    const uint32_t count = size / 32;
    const auto sessionsSecond = library::SummariseSessions(c.ofSecond.data(), count);
    const auto sessionsMinute = library::SummariseSessions(c.ofMinute.data(), count);
    ASSERT_EQ(sessionsMinute.size(), sessionsSecond.size());
    for (size_t i = 0; i < sessionsSecond.size(); ++i) {
      EXPECT_EQ(sessionsMinute[i].startMs, sessionsSecond[i].startMs);
      EXPECT_EQ(sessionsMinute[i].results.size(), sessionsSecond[i].results.size());
    }
  }
}

TEST(RealLogRules, PausesAndHolesCountAsNothingAndNoLongerHideAResult) {
  // 20 kn (10.29 m/s) throughout.
  SyntheticSession pausing(1);  // smart logging: 8 s paused every 300 s sailed
  for (int i = 0; i < 13; ++i) pausing.Sail(300, 20, 0).Hole(8);
  SyntheticSession holed(1);  // a fix lost for 6 s every 60 s, then a slow mile
  for (int i = 0; i < 10; ++i) holed.Sail(60, 20, 0).Hole(6);
  holed.Sail(900, 5, 0);
  struct Case {
    const char* name;
    const SyntheticSession& session;
    const WindowResult SpeedResults::*result;
    double knots;
  };
  const Case cases[] = {
      // 3600 s hold at least 11 pauses: 3512 s sailed.
      {"a pause inside an hour", pausing, &SpeedResults::best1h, 20.0019 * 3512 / 3600},
      // 180 s sailed make the mile (1852.2 m). From the first fix, whose
      // first minute has no hole before it, they span two holes: 192 s.
      {"a hole inside a mile", holed, &SpeedResults::bestNauticalMile,
       ToKnots(1852.2 / 192)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpeedAnalysis a = Analyse(c.session);
    const WindowResult& w = a.results.*c.result;
    ASSERT_TRUE(w.found);
    EXPECT_NEAR(Knots(w), c.knots, kKnotTolerance);
  }
}

TEST(RealLogRules, TimeWindowsAreExactlyAsLongAsTheySay) {
  // The 30-kn fix after a 4-s hole stands for one second, not five.
  SyntheticSession afterHole(1);
  afterHole.Sail(60, 20, 0).Hole(4).Sail(1, 30, 0).Sail(60, 20, 0);
  // At 5 Hz with fixes missing here and there, windows still end on time.
  SyntheticSession ragged(5);
  for (int i = 0; i < 30; ++i) ragged.Sail(7, 20 + i % 4, 0).Hole(1);
  struct Case {
    const char* name;
    const SyntheticSession& session;
    double best2sKnots;
  };
  for (const Case& c : {Case{"a sample after a hole", afterHole, 25}, Case{"5 Hz", ragged, 23}}) {
    SCOPED_TRACE(c.name);
    const SpeedResults r = Analyse(c.session).results;
    ASSERT_TRUE(r.best2s.found && r.best10s.found);
    EXPECT_NEAR(Knots(r.best2s), c.best2sKnots, kKnotTolerance);
    EXPECT_EQ(r.best2s.endMs - r.best2s.startMs, k2sMs);
    EXPECT_EQ(r.best10s.endMs - r.best10s.startMs, k10sMs);
    EXPECT_GE(r.best2s.speed, r.best10s.speed);
  }
}

TEST(RealLogRules, SpikesAreJudgedAcrossDroppedFixesWithoutAWiderAllowance) {
  // Four fixes of 4 satellites dropped, then one of 5 at 38 m/s (73.9 kn).
  SyntheticSession spike(1);
  spike.Sail(60, 21, 0);
  for (int i = 0; i < 4; ++i) spike.Sail(1, 21, 0).Last().svCount = 4;
  spike.Spike(73.9).Last().svCount = 5;
  spike.Last().alt = -54700;
  spike.Sail(60, 21, 0);
  // A crash: the fix is lost under water and the rider comes back slow.
  SyntheticSession crash(1);
  crash.Sail(60, 30, 0).Hole(4).Sail(60, 2, 0);
  struct Case {
    const char* name;
    const SyntheticSession& session;
    uint32_t spikes;
    double best2sKnots;
    double distanceMetres;  // sailed above 5 kn
  };
  for (const Case& c : {Case{"a spike after dropped fixes", spike, 1, 21, 120 * 10.80},
                        Case{"a real slowdown in a hole", crash, 0, 30, 60 * 15.43}}) {
    SCOPED_TRACE(c.name);
    const SpeedAnalysis a = Analyse(c.session);
    EXPECT_EQ(a.log.discarded.spikes, c.spikes);
    EXPECT_NEAR(Knots(a.results.best2s), c.best2sKnots, kKnotTolerance);
    EXPECT_NEAR(a.results.distance.distance, c.distanceMetres, 1.0);
  }
  // The slow samples after the crash were trusted: the hour's distance is
  // the fast minute and the slow one.
  EXPECT_EQ(Analyse(crash).log.samples.size(), 121u);
}

TEST(RealLogRules, NoResultCombinesTwoSessions) {
  // Day one: four runs at 21 to 24 kn; day two: one run at 30 kn. Five runs
  // in all, but no session has five.
  SyntheticSession days(1, 21, 0);
  double course = 0;
  for (int knots = 21; knots <= 24; ++knots, course = 180 - course) days.Sail(30, knots, course);
  days.Hole(86400).Sail(30, 30, 0);
  const SpeedAnalysis a = Analyse(days);
  ASSERT_EQ(a.log.sessions.size(), 2u);
  EXPECT_FALSE(a.results.fiveBy10s.found);
  // Without a 5 x 10 s anywhere, the runs shown are the fastest run's session's.
  EXPECT_NEAR(Knots(a.results.fiveRuns[0]), 30, kKnotTolerance);
  EXPECT_FALSE(a.results.fiveRuns[1].found);
  EXPECT_NEAR(Knots(a.results.best10s), 30, kKnotTolerance);
  EXPECT_EQ(a.results.best10s.session, 1u);
  // The distance is one day's: it does not run from day one into day two.
  const WindowResult& d = a.results.distance;
  EXPECT_LT(d.endMs - d.startMs, 86400000);
  // And a session's results are those of the piece alone.
  const std::vector<SbpRecord> records = days.Records();
  const uint32_t dayTwo = a.log.sessions[1].recordBegin;
  const SpeedAnalysis piece = AnalyseSpeeds(records.data() + dayTwo, records.size() - dayTwo);
  EXPECT_NEAR(a.sessionResults[1].best10s.speed, piece.results.best10s.speed, 1e-9);
  EXPECT_EQ(a.sessionResults[1].best2s.startMs, piece.results.best2s.startMs);
}

TEST(RealLogRules, AHoleCanOnlyLowerAResult) {
  const std::vector<uint8_t> whole = sim::BuildSailingLog(9, 8000);
  std::vector<uint8_t> holed;
  for (size_t i = 0; i < whole.size() / 32; ++i) {
    const bool lost = i % 37 == 5 || (i >= 3000 && i < 3004) || i % 101 == 0;
    if (!lost) holed.insert(holed.end(), &whole[i * 32], &whole[i * 32 + 32]);
  }
  const SpeedAnalysis full = Analyse(whole);
  const SpeedAnalysis less = Analyse(holed);
  EXPECT_EQ(less.log.discarded.Total(), 0u);
  for (const auto member : {&SpeedResults::best2s, &SpeedResults::best10s, &SpeedResults::best1h,
                            &SpeedResults::best500m, &SpeedResults::bestNauticalMile}) {
    const WindowResult& before = full.results.*member;
    const WindowResult& after = less.results.*member;
    ASSERT_TRUE(before.found && after.found);
    EXPECT_LE(after.speed, before.speed + 1e-9);
  }
  EXPECT_LT(less.results.distance.distance, full.results.distance.distance);
}

TEST(RealLogRules, TheSimulatedRealSessionHoldsPausesHolesAndASpike) {
  const SpeedAnalysis a = Analyse(sim::BuildSailingLog(37, 6000, {true, false}));
  EXPECT_EQ(a.log.discarded.fewSatellites, 4u);
  EXPECT_EQ(a.log.discarded.spikes, 1u);
  EXPECT_GT(a.log.gaps, 5u);  // the pauses of smart logging
  ASSERT_TRUE(a.results.best1h.found);
  EXPECT_GE(a.results.best2s.speed, a.results.best10s.speed);
  EXPECT_GE(a.results.best10s.speed, a.results.best1h.speed);
  EXPECT_LT(Knots(a.results.best2s), 35);  // the spike's 74 kn is not a result
}

}  // namespace
