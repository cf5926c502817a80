// A file of several sessions, and stretches the rider leaves out: each
// session's results are those of its piece alone, the file's bests come each
// from its own session, and a stretch left out gives exactly the results of
// the log without those records.
#include "analysis/file_speeds.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/session_text.h"
#include "analysis/utc_millis.h"
#include "tests/analysis/synthetic_session.h"

namespace {

using namespace zq37;
using namespace zq37::analysis;
using zq37::test::SyntheticSession;

constexpr int64_t kStart = SyntheticSession::kStartMs;

// Every result, field by field (the session it names apart).
void ExpectSameResults(const SpeedResults& got, const SpeedResults& want, const char* what) {
  const std::vector<NamedResult> a = ResultRows(got);
  const std::vector<NamedResult> b = ResultRows(want);
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(std::string(what) + ": " + a[i].key);
    EXPECT_EQ(a[i].result->found, b[i].result->found);
    EXPECT_EQ(a[i].result->speed, b[i].result->speed);
    EXPECT_EQ(a[i].result->distance, b[i].result->distance);
    EXPECT_EQ(a[i].result->startMs, b[i].result->startMs);
    EXPECT_EQ(a[i].result->endMs, b[i].result->endMs);
  }
}

std::vector<SbpRecord> Joined(const std::vector<SbpRecord>& a, const std::vector<SbpRecord>& b) {
  std::vector<SbpRecord> all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

std::vector<SbpRecord> Without(const std::vector<SbpRecord>& records, int64_t fromMs,
                               int64_t toMs) {
  std::vector<SbpRecord> kept;
  for (const SbpRecord& r : records) {
    const int64_t t = *FixTimeMillis(r.utc, r.msec);
    if (t < fromMs || t > toMs) kept.push_back(r);
  }
  return kept;
}

// The morning: a fast burst, a short sail. The afternoon, two hours later and
// logged at 5 Hz: slower but long, with more runs.
struct TwoSessions {
  std::vector<SbpRecord> morning =
      SyntheticSession(1).Sail(60, 20, 0).Sail(2, 34, 0).Sail(120, 20, 0).Records();
  std::vector<SbpRecord> afternoon = [] {
    SyntheticSession s(5, 22, 90, 4.1, 3 * 3600);
    for (int leg = 0; leg < 6; ++leg) s.Sail(40, 22 + leg % 3, leg % 2 ? 270 : 90);
    return s.Records();
  }();
};

TEST(FileSpeeds, EachSessionGivesTheResultsOfItsPieceAndTheBestsComeFromTheirOwnSession) {
  const TwoSessions t;
  const std::vector<SbpRecord> all = Joined(t.morning, t.afternoon);
  const FileSpeeds file = AnalyseFileSpeeds(all.data(), all.size());
  ASSERT_EQ(file.sessions.size(), 2u);
  EXPECT_EQ(file.sessions[1].recordBegin, t.morning.size());
  ExpectSameResults(file.sessions[0].analysis.results,
                    AnalyseSpeeds(t.morning.data(), t.morning.size()).results, "morning");
  ExpectSameResults(file.sessions[1].analysis.results,
                    AnalyseSpeeds(t.afternoon.data(), t.afternoon.size()).results, "afternoon");

  // The 2 s from the morning's burst, the 5 x 10 s and the distance from the
  // afternoon, which alone has five runs and sails longer.
  EXPECT_EQ(file.best.best2s.session, 0u);
  EXPECT_EQ(file.best.best2s.speed, file.sessions[0].analysis.results.best2s.speed);
  ASSERT_TRUE(file.best.fiveBy10s.found);
  EXPECT_EQ(file.best.fiveBy10s.session, 1u);
  EXPECT_EQ(file.best.fiveRuns[4].session, 1u);
  EXPECT_EQ(file.best.distance.session, 1u);
  EXPECT_EQ(file.best.distance.distance, file.sessions[1].analysis.results.distance.distance);

  // Joined for a view of the whole file, each best points at its own samples.
  const SpeedAnalysis joined = JoinedAnalysis(file);
  EXPECT_EQ(joined.log.samples.size(), file.sessions[0].analysis.log.samples.size() +
                                           file.sessions[1].analysis.log.samples.size());
  for (const WindowResult* w :
       {&joined.results.best2s, &joined.results.distance, &joined.results.fiveRuns[2]}) {
    EXPECT_EQ(joined.log.samples[w->last].timeMs, w->endMs);
    EXPECT_NEAR(joined.log.samples[w->last].distance - joined.log.samples[w->first].distance,
                w->distance, 1e-6);
  }
}

TEST(FileSpeeds, AStretchLeftOutGivesTheResultsOfTheLogWithoutItsRecords) {
  // Sailing, then the drive home after a stop: 62 kn of road would be every
  // speed result.
  SyntheticSession s(1);
  s.Sail(300, 20, 0).Sail(30, 3, 0).Hole(20).Sail(5, 55, 0).Sail(200, 62, 0);
  const std::vector<SbpRecord> sailAndDrive = s.Records();
  const FileSpeeds raw = AnalyseFileSpeeds(sailAndDrive.data(), sailAndDrive.size());
  ASSERT_GT(ToKnots(raw.best.best2s.speed), 60);

  struct Case {
    const char* name;
    int64_t fromS, toS;
  };
  for (const Case& c : {Case{"the drive", 350, 600}, Case{"a stretch in the middle", 100, 160},
                        Case{"nothing of the log", 5000, 6000}}) {
    SCOPED_TRACE(c.name);
    const LeftOut span{kStart + c.fromS * 1000, kStart + c.toS * 1000};
    const FileSpeeds left = AnalyseFileSpeeds(sailAndDrive.data(), sailAndDrive.size(), {span});
    const std::vector<SbpRecord> deleted = Without(sailAndDrive, span.fromMs, span.toMs);
    const SpeedAnalysis expected = AnalyseSpeeds(deleted.data(), deleted.size());
    ExpectSameResults(left.best, expected.results, "best");
    ExpectSameResults(left.sessions[0].analysis.results, expected.results, "session");
    ASSERT_EQ(left.leftOut.size(), 1u);
    EXPECT_EQ(left.leftOut[0].records, sailAndDrive.size() - deleted.size());
  }
  const LeftOut drive{kStart + 350000, kStart + 600000};
  const FileSpeeds home = AnalyseFileSpeeds(sailAndDrive.data(), sailAndDrive.size(), {drive});
  EXPECT_LT(ToKnots(home.best.best2s.speed), 20.1);
  ASSERT_EQ(home.sessions[0].leftOut.size(), 1u);
  // 5 s at 55 kn and 200 s at 62 kn of road.
  EXPECT_NEAR(home.sessions[0].leftOut[0].distance, (5 * 55 + 200 * 62) * 1852.0 / 3600, 30);
  EXPECT_EQ(LeftOutLine(home.sessions[0].leftOut[0]),
            "Left out by you: 12:05:50\u201312:10:00, 6.5 km");
}

TEST(FileSpeeds, FromToIsReadAsPrintedAndMistakesSayHowItShouldLook) {
  constexpr int64_t kDay = 1717200000000;  // 2024-06-01T00:00:00Z
  struct Good {
    const char* text;
    int64_t fromMs, toMs;
  };
  for (const Good& g :
       {Good{"2024-06-01T00:22:31.000Z/2024-06-01T00:41:07.000Z", kDay + 1351000, kDay + 2467000},
        Good{"2024-06-01T00:22:31Z/2024-06-01T00:41:07Z", kDay + 1351000, kDay + 2467999},
        Good{"00:22:31/00:41:07", kDay + 1351000, kDay + 2467999},
        Good{"2024-06-01T23:50:00/00:10:00.5", kDay + 85800000, kDay + 87000000 + 500}}) {
    std::string error;
    const std::optional<LeftOut> span = ParseLeftOut(g.text, kDay, error);
    ASSERT_TRUE(span) << g.text << ": " << error;
    EXPECT_EQ(span->fromMs, g.fromMs) << g.text;
    EXPECT_EQ(span->toMs, g.toMs) << g.text;
  }
  struct Bad {
    const char* text;
    std::optional<int64_t> day;
    const char* says;
  };
  for (const Bad& b : {Bad{"00:22:31", kDay, "is not FROM/TO"},
                       Bad{"00:22:31/later", kDay, "'later' is no UTC time"},
                       Bad{"2024-04-31T10:00:00/11:00:00", kDay, "is no UTC time"},
                       Bad{"25:00:00/26:00:00", kDay, "'25:00:00' is no UTC time"},
                       Bad{"10:00:00/11:00:00", std::nullopt, "log spans several days"},
                       Bad{"2024-06-02T10:00:00/2024-06-01T11:00:00", kDay, "ends before"}}) {
    std::string error;
    EXPECT_FALSE(ParseLeftOut(b.text, b.day, error)) << b.text;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.text << ": " << error;
  }
}

}  // namespace
