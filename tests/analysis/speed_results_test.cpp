// The speedsurfing results on sessions whose answers are known exactly, and
// the fast window searches against the plain ones on a realistic log.
#include "analysis/speed_results.h"

#include <gtest/gtest.h>

#include "analysis/plain_windows.h"
#include "analysis/utc_millis.h"
#include "sim/sailing_session.h"
#include "tests/analysis/synthetic_session.h"

using namespace zq37;
using namespace zq37::analysis;
using zq37::test::SyntheticSession;

namespace {

// Speeds are logged in whole cm/s: 20 kn is stored as 1029 cm/s, 20.002 kn.
constexpr double kKnotTolerance = 0.01;

SpeedAnalysis Analyse(const SyntheticSession& session) {
  const std::vector<SbpRecord> records = session.Records();
  return AnalyseSpeeds(records.data(), records.size());
}

double Knots(const WindowResult& w) { return ToKnots(w.speed); }

TEST(SpeedResults, AStraightLineAtTwentyKnotsGivesTwentyKnotsEverywhere) {
  const SpeedAnalysis a = Analyse(SyntheticSession(1).Sail(3700, 20, 45));
  const SpeedResults& r = a.results;
  for (const WindowResult* w : {&r.best2s, &r.best10s, &r.best500m, &r.bestNauticalMile, &r.best1h,
                                &r.distance, &r.fiveRuns[0]}) {
    ASSERT_TRUE(w->found);
    EXPECT_NEAR(Knots(*w), 20, kKnotTolerance);
  }
  EXPECT_EQ(r.best2s.endMs - r.best2s.startMs, 2000);
  EXPECT_EQ(r.best1h.endMs - r.best1h.startMs, 3600000);
  EXPECT_NEAR(r.distance.distance, 3700 * 10.29, 0.5);
  // One run, and no way back: these are absent, not 0.
  EXPECT_FALSE(r.fiveBy10s.found);
  EXPECT_FALSE(r.fiveRuns[1].found);
  EXPECT_FALSE(r.alpha500.found);
  EXPECT_EQ(a.runs.size(), 1u);
  EXPECT_EQ(a.log.discarded.Total(), 0u);
}

TEST(SpeedResults, ATwoSecondBurstIsTheBestTwoSecondsAndLiftsTheTenSeconds) {
  const SpeedAnalysis a =
      Analyse(SyntheticSession(1).Sail(60, 20, 0).Sail(2, 30, 0).Sail(60, 20, 0));
  EXPECT_NEAR(Knots(a.results.best2s), 30, kKnotTolerance);
  EXPECT_EQ(a.results.best2s.startMs, SyntheticSession::kStartMs + 60000);
  EXPECT_EQ(FormatUtcMillis(a.results.best2s.startMs), "2024-06-01T12:01:00.000Z");
  EXPECT_NEAR(Knots(a.results.best10s), (8 * 20 + 2 * 30) / 10.0, kKnotTolerance);
}

TEST(SpeedResults, SamplesARiderWouldNotTrustAreLeftOutAndCounted) {
  SyntheticSession s(1);
  s.Sail(30, 20, 0).Spike(200).Sail(30, 20, 0);        // a single spike
  s.Spike(100).Spike(100).Spike(100).Sail(30, 20, 0);  // a spike of three samples
  s.Sail(1, 40, 0).Last().hdop = 26;                   // HDOP 5.2
  s.Sail(1, 40, 0).Last().svCount = 4;
  s.Sail(1, 40, 0).Last().utc = 0;  // no date
  // Behind three fixes left out, 40 kn is still a spike: the allowance does
  // not grow with the hole.
  s.Sail(1, 40, 0);
  s.Sail(30, 20, 0);
  const SpeedAnalysis a = Analyse(s);
  const DiscardCounts& d = a.log.discarded;
  EXPECT_EQ(d.spikes, 5u);
  EXPECT_EQ(d.poorHdop, 1u);
  EXPECT_EQ(d.fewSatellites, 1u);
  EXPECT_EQ(d.badTime, 1u);
  EXPECT_EQ(a.log.samples.size(), a.log.recordCount - d.Total());
  EXPECT_NEAR(Knots(a.results.best2s), 20, kKnotTolerance);
  EXPECT_EQ(a.log.segments.size(), 1u);
}

TEST(SpeedResults, FiveSatellitesAreEnoughAndFourAreNot) {
  // A 2-s burst at 30 kn, both its fixes with this many satellites.
  auto analyse = [](uint8_t satellites) {
    SyntheticSession s(1);
    s.Sail(30, 20, 0).Sail(1, 30, 0).Last().svCount = satellites;
    s.Sail(1, 30, 0).Last().svCount = satellites;
    s.Sail(30, 20, 0);
    return Analyse(s);
  };
  // The rows point into the analysis: it must outlive them.
  const SpeedAnalysis six = analyse(6);
  const std::vector<NamedResult> withSix = ResultRows(six.results);
  struct Case {
    uint8_t satellites;
    bool kept;
  };
  for (const Case c : {Case{4, false}, Case{5, true}}) {
    SCOPED_TRACE(static_cast<int>(c.satellites));
    const SpeedAnalysis a = analyse(c.satellites);
    EXPECT_EQ(a.log.discarded.fewSatellites, c.kept ? 0u : 2u);
    EXPECT_NEAR(Knots(a.results.best2s), c.kept ? 30 : 20, kKnotTolerance);
    if (!c.kept) continue;
    const std::vector<NamedResult> rows = ResultRows(a.results);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].result->found, withSix[i].result->found) << rows[i].key;
      EXPECT_EQ(rows[i].result->speed, withSix[i].result->speed) << rows[i].key;
      EXPECT_EQ(rows[i].result->startMs, withSix[i].result->startMs) << rows[i].key;
    }
  }
}

TEST(SpeedResults, ALogThatStartsWithASpikeLosesOnlyTheSpike) {
  SyntheticSession s(1);
  s.Sail(30, 20, 0);
  std::vector<SbpRecord> records = s.Records();
  records[0].sog = test::KnotsToSog(200);
  const SpeedAnalysis a = AnalyseSpeeds(records.data(), records.size());
  EXPECT_EQ(a.log.discarded.spikes, 1u);
  EXPECT_EQ(a.log.gaps, 0u);
  EXPECT_EQ(a.log.samples.size(), records.size() - 1);
  EXPECT_EQ(a.log.samples.front().timeMs, FixTimeMillis(records[1].utc, records[1].msec));
  EXPECT_NEAR(Knots(a.results.best10s), 20, kKnotTolerance);
}

TEST(SpeedResults, AlphaNeedsTheWayBack) {
  // 19 s at 25 kn is 244 m: out and back is 489 m sailed, ending where it began.
  const SpeedAnalysis outAndBack =
      Analyse(SyntheticSession(1, 25, 90).Sail(19, 25, 90).Sail(19, 25, 270));
  ASSERT_TRUE(outAndBack.results.alpha500.found);
  EXPECT_NEAR(Knots(outAndBack.results.alpha500), 25, kKnotTolerance);
  EXPECT_GE(outAndBack.results.alpha500.distance, kAlphaMinDistance);

  const SpeedAnalysis outOnly = Analyse(SyntheticSession(1, 25, 90).Sail(38, 25, 90));
  EXPECT_FALSE(outOnly.results.alpha500.found);
}

TEST(SpeedResults, AlphaAcrossTheDateLineIsTheAlphaOfTheSameSessionAtLongitudeZero) {
  // Out for 10 s at 25 kn and back for 10 s at 26 kn: 262.4 m sailed, the
  // only stretch of 250 m or more, ending 5.2 m beyond its start. Begun 2.5 m
  // short of a meridian, the stretch starts on one side of it and ends on the
  // other: at 180 degrees the longitudes jump by 360 degrees in between.
  constexpr double kDegreesPerMetre = 1 / 80650.0;  // of longitude at 43.5 N
  constexpr double kShort = 2.5 * kDegreesPerMetre;
  struct Case {
    const char* name;
    double outCourse;
    double dateLineStart;
    double zeroStart;
  };
  const Case cases[] = {{"sailing west first", 270, 180 - kShort, -kShort},
                        {"sailing east first", 90, -180 + kShort, kShort}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = [&](double longitude) {
      return SyntheticSession(1, 25, c.outCourse, longitude)
          .Sail(10, 25, c.outCourse)
          .Sail(10, 26, std::fmod(c.outCourse + 180, 360));
    };
    const SyntheticSession acrossDateLine = session(c.dateLineStart);
    const std::vector<SbpRecord> records = acrossDateLine.Records();
    // The trap: the two ends of the stretch lie on the two sides of 180 degrees.
    ASSERT_GT(std::abs(records.front().lon), 1799990000);
    ASSERT_LT(static_cast<int64_t>(records.front().lon) * records.back().lon, 0);

    const WindowResult atZero = Analyse(session(c.zeroStart)).results.alpha500;
    const WindowResult atDateLine = Analyse(acrossDateLine).results.alpha500;
    ASSERT_TRUE(atZero.found);
    EXPECT_NEAR(Knots(atZero), 262.4 / 20 / kMetresPerSecondPerKnot, kKnotTolerance);
    ASSERT_TRUE(atDateLine.found);
    EXPECT_EQ(atDateLine.speed, atZero.speed);
    EXPECT_EQ(atDateLine.distance, atZero.distance);
    EXPECT_EQ(atDateLine.first, atZero.first);
    EXPECT_EQ(atDateLine.last, atZero.last);
  }
}

TEST(SpeedResults, FiveHundredMetresNeedFiveHundredMetresSailed) {
  struct Case {
    uint16_t sog;  // cm/s, for 50 s
    bool found;
  };
  for (const Case c : {Case{998, false}, Case{1002, true}}) {
    SyntheticSession s(1);
    for (int i = 0; i < 50; ++i) s.Sail(1, 0, 0).Last().sog = c.sog;
    std::vector<SbpRecord> records = s.Records();
    records[0].sog = c.sog;
    const SpeedAnalysis a = AnalyseSpeeds(records.data(), records.size());
    EXPECT_EQ(a.results.best500m.found, c.found) << c.sog;
    EXPECT_FALSE(a.results.bestNauticalMile.found);
  }
}

TEST(SpeedResults, AHoleInTheLogCountsAsNothingSailed) {
  // 30 kn for 5 s on each side of a 30-second hole; a window across it counts
  // the hole as 0 m.
  SyntheticSession s(1);
  s.Sail(20, 20, 0).Sail(5, 30, 0).Hole(30).Sail(5, 30, 0).Sail(20, 20, 0);
  const SpeedAnalysis a = Analyse(s);
  EXPECT_EQ(a.log.gaps, 1u);
  EXPECT_EQ(a.log.segments.size(), 1u);
  EXPECT_NEAR(Knots(a.results.best2s), 30, kKnotTolerance);
  EXPECT_NEAR(Knots(a.results.best10s), 25, kKnotTolerance);
}

TEST(SpeedResults, SlowLoggingCountsEveryStepOverSixtySecondsAsAGap) {
  // One fix every 30 s: five intervals would be 150 s, but a step of more
  // than 60 s is a gap however slowly the watch logs.
  struct Case {
    int holeSeconds;
    uint32_t gaps;
  };
  for (const Case c : {Case{120, 1}, Case{61, 1}, Case{60, 0}}) {
    SCOPED_TRACE(c.holeSeconds);
    SyntheticSession s(1, 10, 0);
    for (int i = 0; i < 10; ++i) s.Hole(29).Sail(1, 10, 0);
    s.Hole(c.holeSeconds - 1).Sail(1, 10, 0);
    for (int i = 0; i < 10; ++i) s.Hole(29).Sail(1, 10, 0);
    const SpeedAnalysis a = Analyse(s);
    EXPECT_EQ(a.log.typicalIntervalMs, 30000);
    EXPECT_EQ(a.log.gapMs, 60000);
    EXPECT_EQ(a.log.gaps, c.gaps);
  }
}

TEST(SpeedResults, TimesThatRepeatOrRunBackwardsCutTheLogAndTrackBreaksDoNot) {
  SyntheticSession s(1);
  s.Sail(20, 20, 0).Sail(1, 20, 0).Last().eeVel = 0x08;
  s.Sail(20, 20, 0);
  std::vector<SbpRecord> records = s.Records();
  records[10].utc = records[9].utc;   // repeated
  records[30].utc = records[28].utc;  // backwards
  const SpeedAnalysis a = AnalyseSpeeds(records.data(), records.size());
  EXPECT_EQ(a.log.trackBreaks, 1u);
  EXPECT_EQ(a.log.timeSteps, 2u);
  EXPECT_EQ(a.log.segments.size(), 3u);
}

// Runs at 21 to 26 kn, each turned back from the last, and a second run at
// 26 kn; the first 26-kn run is long enough for two separate 10-s windows.
SyntheticSession FiveRunSession(int hz) {
  SyntheticSession s(hz, 21, 0);
  double course = 0;
  for (int knots = 21; knots <= 25; ++knots, course = 180 - course) s.Sail(30, knots, course);
  s.Sail(150, 26, course);
  s.Sail(30, 26, 180 - course);
  return s;
}

TEST(SpeedResults, FiveByTenTakesOneWindowFromEachOfFiveRuns) {
  const SpeedAnalysis a = Analyse(FiveRunSession(1));
  EXPECT_EQ(a.runs.size(), 7u);
  ASSERT_TRUE(a.results.fiveBy10s.found);
  EXPECT_NEAR(Knots(a.results.fiveBy10s), (26 + 26 + 25 + 24 + 23) / 5.0, kKnotTolerance);
  const double expected[] = {26, 26, 25, 24, 23};
  for (int i = 0; i < kFiveRunCount; ++i) {
    EXPECT_NEAR(Knots(a.results.fiveRuns[i]), expected[i], kKnotTolerance) << i;
  }
  // The two 26-kn windows lie on the two sides of the last turn.
  const WindowResult& first = a.results.fiveRuns[0].startMs < a.results.fiveRuns[1].startMs
                                  ? a.results.fiveRuns[0]
                                  : a.results.fiveRuns[1];
  const WindowResult& second =
      &first == &a.results.fiveRuns[0] ? a.results.fiveRuns[1] : a.results.fiveRuns[0];
  EXPECT_LE(first.endMs, SyntheticSession::kStartMs + 300000);
  EXPECT_GE(second.startMs, SyntheticSession::kStartMs + 300000);
}

TEST(SpeedResults, RunsAndTheFiveByTen) {
  // Sailing due north, the logged course flickers between 358 and 2 degrees:
  // 4 degrees apart, not 356.
  SyntheticSession north(1, 20, 358);
  for (int i = 0; i < 60; ++i) north.Sail(1, 20, i % 2 == 0 ? 2 : 358);
  // Five runs of 30 s at 21 to 25 kn, each turned back from the last.
  SyntheticSession five(1, 21, 0);
  for (int knots = 21; knots <= 25; ++knots) five.Sail(30, knots, knots % 2 == 1 ? 0 : 180);
  struct Case {
    const char* name;
    const SyntheticSession& session;
    size_t runs;
    bool fiveBy10sFound;
    double fiveBy10sKnots;
  };
  for (const Case& c : {Case{"north, course 358 and 2", north, 1, false, 0},
                        Case{"exactly five runs", five, 5, true, 23}}) {
    SCOPED_TRACE(c.name);
    const SpeedAnalysis a = Analyse(c.session);
    EXPECT_EQ(a.runs.size(), c.runs);
    ASSERT_EQ(a.results.fiveBy10s.found, c.fiveBy10sFound);
    if (c.fiveBy10sFound) {
      EXPECT_NEAR(Knots(a.results.fiveBy10s), c.fiveBy10sKnots, kKnotTolerance);
    }
  }
}

TEST(SpeedResults, OneAndFiveHertzGiveTheSameResults) {
  const SpeedAnalysis slow = Analyse(FiveRunSession(1));
  const SpeedAnalysis fast = Analyse(FiveRunSession(5));
  EXPECT_EQ(fast.log.recordCount, 5 * (slow.log.recordCount - 1) + 1);
  const std::vector<NamedResult> slowRows = ResultRows(slow.results);
  const std::vector<NamedResult> fastRows = ResultRows(fast.results);
  for (size_t i = 0; i < slowRows.size(); ++i) {
    EXPECT_EQ(slowRows[i].result->found, fastRows[i].result->found) << slowRows[i].key;
    EXPECT_NEAR(Knots(*slowRows[i].result), Knots(*fastRows[i].result), kKnotTolerance)
        << slowRows[i].key;
  }
  EXPECT_TRUE(fast.results.alpha500.found);
  EXPECT_TRUE(fast.results.bestNauticalMile.found);
  EXPECT_NEAR(Knots(fast.results.alpha500), 26, kKnotTolerance);
}

TEST(SpeedResults, AnEmptyOrUselessLogHasNoResults) {
  SyntheticSession s(1);
  s.Sail(20, 20, 0);
  std::vector<SbpRecord> records = s.Records();
  for (SbpRecord& r : records) r.svCount = 3;
  for (size_t count : {size_t{0}, records.size()}) {
    const SpeedAnalysis a = AnalyseSpeeds(records.data(), count);
    for (const NamedResult& row : ResultRows(a.results)) EXPECT_FALSE(row.result->found) << row.key;
  }
}

TEST(SpeedResults, TheFastSearchesFindWhatTryingEveryStartFinds) {
  const std::vector<uint8_t> bytes = sim::BuildSailingLog(7, 6000);
  const SpeedAnalysis a = AnalyseSbpBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_GT(a.log.samples.size(), 5000u);
  struct Pair {
    const char* name;
    WindowResult fast;
    WindowResult plain;
  };
  for (const Pair& p :
       {Pair{"2s", a.results.best2s, PlainBestTimeWindow(a.log, k2sMs)},
        Pair{"10s", a.results.best10s, PlainBestTimeWindow(a.log, k10sMs)},
        Pair{"500m", a.results.best500m, PlainBestDistanceWindow(a.log, k500m)},
        Pair{"nm", a.results.bestNauticalMile, PlainBestDistanceWindow(a.log, kNauticalMile)},
        Pair{"alpha", a.results.alpha500, PlainBestAlpha(a.log)}}) {
    ASSERT_TRUE(p.fast.found) << p.name;
    ASSERT_TRUE(p.plain.found) << p.name;
    EXPECT_NEAR(p.fast.speed, p.plain.speed, 1e-9) << p.name;
    EXPECT_EQ(p.fast.first, p.plain.first) << p.name;
    EXPECT_EQ(p.fast.last, p.plain.last) << p.name;
  }
}

TEST(UtcMillis, ImpossibleTimesHaveNoInstant) {
  EXPECT_EQ(FixTimeMillis(sim::PackUtc({2024, 6, 1, 12, 0, 0}), 250), 1717243200250);
  EXPECT_EQ(FixTimeMillis(sim::PackUtc({2024, 2, 29, 0, 0, 0}), 0), 1709164800000);
  EXPECT_FALSE(FixTimeMillis(sim::PackUtc({2023, 2, 29, 0, 0, 0}), 0));
  EXPECT_FALSE(FixTimeMillis(sim::PackUtc({2024, 4, 31, 0, 0, 0}), 0));
  EXPECT_FALSE(FixTimeMillis(0, 0));
  // msec counting the milliseconds of the minute: only the part below a
  // second counts; the packed second holds the rest.
  EXPECT_EQ(FixTimeMillis(sim::PackUtc({2024, 6, 1, 12, 0, 5}), 5250), 1717243205250);
  EXPECT_EQ(FixTimeMillis(sim::PackUtc({2024, 6, 1, 12, 0, 5}), 59250), 1717243205250);
  EXPECT_EQ(FormatUtcMillis(1709164800000 - 1), "2024-02-28T23:59:59.999Z");
}

}  // namespace
