/*
 * Runs the whole speed analysis: the records are cleaned and cut into runs, each session gets its
 * own results, and these are tagged with the session index and merged into the file's best. A
 * session's results come from the window searches, a five-run mean built from the best window of
 * each run, and the distance above the minimum speed. ResultRows fixes the order and keys of the
 * results that the tables print.
 */
#include "analysis/speed_results.h"

#include "analysis/distance_windows.h"
#include "analysis/time_windows.h"
#include "logdata/sbp_loader.h"

namespace zq37::analysis {

namespace {

WindowResult FiveRunMean(const std::vector<WindowResult>& perRun,
                         std::array<WindowResult, kFiveRunCount>& fiveRuns) {
  // perRun comes fastest first, so up to five of the fastest windows are copied even when there
  // are fewer than five, and the run rows show what there was.
  for (size_t i = 0; i < fiveRuns.size() && i < perRun.size(); ++i) fiveRuns[i] = perRun[i];
  WindowResult mean;
  // The mean needs a full set of runs; with fewer it stays absent.
  if (perRun.size() < fiveRuns.size()) return mean;
  mean.found = true;
  // Starts from the first run's span and widens to the earliest start and latest end among the
  // five, so first and last enclose all the windows rather than one continuous window.
  mean.first = fiveRuns[0].first;
  mean.last = fiveRuns[0].last;
  mean.startMs = fiveRuns[0].startMs;
  mean.endMs = fiveRuns[0].endMs;
  for (const WindowResult& w : fiveRuns) {
    // Each speed is divided before it is added, giving the plain mean: 20, 21, 22, 23 and 24 m/s
    // give 22 m/s. The distance is the sum of the windows.
    mean.speed += w.speed / static_cast<double>(fiveRuns.size());
    mean.distance += w.distance;
    if (w.startMs < mean.startMs) {
      mean.startMs = w.startMs;
      mean.first = w.first;
    }
    if (w.endMs > mean.endMs) {
      mean.endMs = w.endMs;
      mean.last = w.last;
    }
  }
  return mean;
}

// The distance credited to samples faster than kDistanceMinSpeed, over the
// time credited to them.
WindowResult DistanceAboveMinSpeed(const CleanLog& log, const Session& session) {
  const std::vector<Sample>& s = log.samples;
  WindowResult total;
  int64_t timeMs = 0;
  for (size_t i = session.sampleBegin; i < session.sampleEnd; ++i) {
    // Slow samples and samples with no credited time are skipped, and the rest count even when far
    // apart, so the speed is distance over credited time, not over elapsed time.
    if (s[i].speed <= kDistanceMinSpeed || s[i].creditMs == 0) continue;
    if (!total.found) {
      total.found = true;
      // The first interval starts at the previous sample, so first is one before the first counted
      // sample and startMs is that interval's start.
      total.first = i - 1;
      total.startMs = s[i].timeMs - s[i].creditMs;
    }
    total.last = i;
    total.endMs = s[i].timeMs;
    total.distance += s[i].speed * static_cast<double>(s[i].creditMs) / 1000.0;
    timeMs += s[i].creditMs;
  }
  if (total.found) total.speed = total.distance * 1000.0 / static_cast<double>(timeMs);
  return total;
}

std::vector<Run> RunsOf(const std::vector<Run>& runs, const Session& session) {
  std::vector<Run> within;
  for (const Run& run : runs) {
    // A run belongs to the session its first sample lies in.
    if (run.begin >= session.sampleBegin && run.begin < session.sampleEnd) within.push_back(run);
  }
  return within;
}

SpeedResults SessionResults(const CleanLog& log, const std::vector<Run>& runs,
                            const Session& session) {
  SpeedResults r;
  // An empty session keeps every result absent instead of searching an empty range.
  if (session.Empty()) return r;
  r.best2s = BestTimeWindow(log, session, k2sMs);
  r.best10s = BestTimeWindow(log, session, k10sMs);
  r.fiveBy10s = FiveRunMean(BestWindowPerRun(log, RunsOf(runs, session), k10sMs), r.fiveRuns);
  r.best500m = BestDistanceWindow(log, session, k500m);
  r.bestNauticalMile = BestDistanceWindow(log, session, kNauticalMile);
  r.alpha500 = BestAlpha(log, session);
  r.best1h = BestTimeWindow(log, session, k1hMs);
  r.distance = DistanceAboveMinSpeed(log, session);
  return r;
}

}  // namespace

void MarkSession(SpeedResults& r, uint32_t session) {
  for (WindowResult* w : {&r.best2s, &r.best10s, &r.fiveBy10s, &r.best500m, &r.bestNauticalMile,
                          &r.alpha500, &r.best1h, &r.distance}) {
    // Every result, the five run windows included, is tagged with the session index counted from
    // 0.
    w->session = session;
  }
  for (WindowResult& w : r.fiveRuns) w.session = session;
}

SpeedResults BestOfSessions(const std::vector<SpeedResults>& sessions) {
  SpeedResults best;
  const SpeedResults* fiveFrom = nullptr;
  for (const SpeedResults& r : sessions) {
    KeepBetter(best.best2s, r.best2s);
    KeepBetter(best.best10s, r.best10s);
    KeepBetter(best.best500m, r.best500m);
    KeepBetter(best.bestNauticalMile, r.bestNauticalMile);
    KeepBetter(best.alpha500, r.alpha500);
    KeepBetter(best.best1h, r.best1h);
    // Distance is compared in metres, not speed; on equal metres the earlier session stays.
    if (r.distance.found &&
        (!best.distance.found || r.distance.distance > best.distance.distance)) {
      best.distance = r.distance;
    }
    // A full five-run mean outranks any session with only some runs because 1e6 m/s is added to
    // it. Without a mean the fastest single run decides, and a session with no run gets -1 and is
    // never chosen.
    const auto fiveKey = [](const SpeedResults& x) {
      return x.fiveBy10s.found ? 1e6 + x.fiveBy10s.speed
                               : (x.fiveRuns[0].found ? x.fiveRuns[0].speed : -1.0);
    };
    if (fiveKey(r) >= 0 && (!fiveFrom || fiveKey(r) > fiveKey(*fiveFrom) + kTieMargin)) {
      fiveFrom = &r;
    }
  }
  if (fiveFrom) {
    // The mean and its five runs come from the same session, so the run rows always belong to the
    // mean shown.
    best.fiveBy10s = fiveFrom->fiveBy10s;
    best.fiveRuns = fiveFrom->fiveRuns;
  }
  return best;
}

SpeedAnalysis AnalyseSpeeds(const SbpRecord* records, size_t count) {
  SpeedAnalysis analysis;
  analysis.log = CleanSamples(records, count);
  analysis.runs = CutRuns(analysis.log);
  const CleanLog& log = analysis.log;
  // Sessions are numbered by their place in log.sessions, so sessionResults[i] belongs to session
  // i.
  for (uint32_t i = 0; i < log.sessions.size(); ++i) {
    analysis.sessionResults.push_back(SessionResults(log, analysis.runs, log.sessions[i]));
    MarkSession(analysis.sessionResults.back(), i);
  }
  analysis.results = BestOfSessions(analysis.sessionResults);
  return analysis;
}

SpeedAnalysis AnalyseSbpBytes(const uint8_t* fileBytes, uint32_t fileByteCount) {
  const SbpRecords found = FindSbpRecords(fileBytes, fileByteCount);
  std::vector<SbpRecord> records(found.count);
  for (uint32_t i = 0; i < found.count; ++i) {
    // Records lie back to back, kSbpRecordSize bytes apart from found.first, and each is decoded
    // into its own slot.
    records[i] = DecodeSbpRecord(found.first + static_cast<size_t>(i) * kSbpRecordSize);
  }
  return AnalyseSpeeds(records.data(), records.size());
}

// Keys are what the tables print in the result column; the five run labels start with spaces to
// indent them under "5 x 10 s". The rows point into r, so they are valid only while r is.
std::vector<NamedResult> ResultRows(const SpeedResults& r) {
  std::vector<NamedResult> rows = {
      {"2s", "2 s", &r.best2s},
      {"10s", "10 s", &r.best10s},
      {"5x10s", "5 x 10 s", &r.fiveBy10s},
  };
  static const char* const kRunKeys[kFiveRunCount] = {"10s_run1", "10s_run2", "10s_run3",
                                                      "10s_run4", "10s_run5"};
  static const char* const kRunLabels[kFiveRunCount] = {
      "  10 s run 1", "  10 s run 2", "  10 s run 3", "  10 s run 4", "  10 s run 5"};
  for (int i = 0; i < kFiveRunCount; ++i)
    rows.push_back({kRunKeys[i], kRunLabels[i], &r.fiveRuns[i]});
  rows.push_back({"500m", "500 m", &r.best500m});
  rows.push_back({"nm", "Nautical mile", &r.bestNauticalMile});
  rows.push_back({"alpha500", "Alpha 500", &r.alpha500});
  rows.push_back({"1h", "1 hour", &r.best1h});
  rows.push_back({"distance", "Distance > 5 kn", &r.distance});
  return rows;
}

double ToKnots(double metresPerSecond) { return metresPerSecond / kMetresPerSecondPerKnot; }
double ToKmh(double metresPerSecond) { return metresPerSecond / kMetresPerSecondPerKmh; }

}  // namespace zq37::analysis
