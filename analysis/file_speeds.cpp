/*
 * Analyses a log file session by session, with spans of UTC time taken out of the records first.
 * AnalyseFileSpeeds cuts the records into sessions with SessionCut. AnalyseSession runs
 * AnalyseSpeeds on each session's kept records, maps the resulting record bounds back to the file
 * and measures what each left-out span took. BestOfSessions then picks the best of each result
 * over the sessions. JoinedAnalysis lays all sessions' samples end to end and shifts every sample
 * index by the offset at which its session starts.
 */
#include "analysis/file_speeds.h"

#include "analysis/large_buffer.h"

#include "analysis/utc_millis.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_sessions.h"

namespace zq37::analysis {

namespace {

// Every window a SpeedResults holds, the five runs included, so that one index shift reaches all
// of them alike.
std::vector<WindowResult*> Windows(SpeedResults& r) {
  std::vector<WindowResult*> all = {&r.best2s,           &r.best10s,  &r.fiveBy10s, &r.best500m,
                                    &r.bestNauticalMile, &r.alpha500, &r.best1h,    &r.distance};
  for (WindowResult& run : r.fiveRuns) all.push_back(&run);
  return all;
}

void ShiftSamples(SpeedResults& r, size_t by) {
  for (WindowResult* w : Windows(r)) {
    // Only found windows are moved; the others keep their indices as they are.
    if (!w->found) continue;
    w->first += by;
    w->last += by;
  }
}

// The first stretch that holds the time, or -1.
int StretchOf(const std::optional<int64_t>& timeMs, const std::vector<LeftOut>& leftOut) {
  // A record without a fix time lies in no stretch, so it is always kept and left to the cleaning.
  if (!timeMs) return -1;
  // Stretches are tried in order, and both ends count, so a time in two overlapping stretches goes
  // to the earlier one. A later duplicate of a span therefore never takes a record.
  for (size_t k = 0; k < leftOut.size(); ++k) {
    if (*timeMs >= leftOut[k].fromMs && *timeMs <= leftOut[k].toMs) return static_cast<int>(k);
  }
  return -1;
}

// The distance the trusted samples timed within the span were credited.
double DistanceWithin(const CleanLog& log, const LeftOut& span) {
  double metres = 0;
  // A sample's creditMs covers the time before it, so the sum is that of the samples timed inside
  // the span and is not cut at the span's ends.
  for (const Sample& s : log.samples) {
    if (s.timeMs >= span.fromMs && s.timeMs <= span.toMs) {
      metres += s.speed * static_cast<double>(s.creditMs) / 1000.0;
    }
  }
  return metres;
}

SessionSpeeds AnalyseSession(const SbpRecord* records, uint32_t begin, uint32_t end, uint32_t index,
                             const std::vector<LeftOut>& leftOut) {
  SessionSpeeds session;
  session.recordBegin = begin;
  session.recordEnd = end;
  if (leftOut.empty()) {
    // The records as they are: no copy of a long log to make.
    session.analysis = AnalyseSpeeds(records + begin, end - begin);
    // AnalyseSpeeds counted these records from 0, so its session bounds are moved by begin to
    // count the file's records.
    for (Session& s : session.analysis.log.sessions) {
      s.recordBegin += begin;
      s.recordEnd += begin;
    }
    MarkSession(session.analysis.results, index);
    for (SpeedResults& r : session.analysis.sessionResults) MarkSession(r, index);
    return session;
  }
  // fileIndex[j] is the file index of kept[j]; it maps the analysis's record bounds back to the
  // file.
  std::vector<SbpRecord> kept;
  std::vector<uint32_t> fileIndex;  // of each kept record
  std::vector<uint32_t> taken(leftOut.size(), 0);
  kept.reserve(end - begin);
  fileIndex.reserve(end - begin);
  for (uint32_t i = begin; i < end; ++i) {
    const int k = StretchOf(FixTimeMillis(records[i].utc, records[i].msec), leftOut);
    if (k >= 0) {
      ++taken[static_cast<size_t>(k)];
      continue;
    }
    kept.push_back(records[i]);
    fileIndex.push_back(i);
  }
  session.analysis = AnalyseSpeeds(kept.data(), kept.size());
  CleanLog& log = session.analysis.log;
  for (Session& s : log.sessions) {
    // A bound equal to kept.size() has no entry and becomes the session's end. For example, with
    // records [100, 110) and 3 left out, a recordEnd of 7 maps to 110.
    s.recordBegin = s.recordBegin < fileIndex.size() ? fileIndex[s.recordBegin] : end;
    s.recordEnd = s.recordEnd < fileIndex.size() ? fileIndex[s.recordEnd] : end;
  }
  // The count is of the session as logged, left-out records included, not of the kept records the
  // analysis saw.
  log.recordCount = end - begin;
  MarkSession(session.analysis.results, index);
  for (SpeedResults& r : session.analysis.sessionResults) MarkSession(r, index);

  // No stretch touched this session, so its leftOut list stays empty and no second cleaning is
  // needed.
  if (kept.size() == end - begin) return session;
  // What the stretches took, measured in the session as the watch logged it.
  const CleanLog whole = CleanSamples(records + begin, end - begin);
  for (size_t k = 0; k < leftOut.size(); ++k) {
    // Only stretches that took records of this session get an entry.
    if (taken[k] == 0) continue;
    session.leftOut.push_back({leftOut[k], taken[k], DistanceWithin(whole, leftOut[k])});
  }
  return session;
}

}  // namespace

FileSpeeds AnalyseFileSpeeds(const SbpRecord* records, size_t count,
                             const std::vector<LeftOut>& leftOut) {
  FileSpeeds file;
  std::vector<uint32_t> starts;
  SessionCut cut;
  for (uint32_t i = 0; i < count; ++i) {
    // StartsSession stands before the ||, so it is called for every record, the first included.
    // Record 0 starts a session whatever the cut says.
    if (cut.StartsSession(records[i].utc) || i == 0) starts.push_back(i);
  }
  std::vector<SpeedResults> results;
  for (size_t n = 0; n < starts.size(); ++n) {
    const uint32_t end = n + 1 < starts.size() ? starts[n + 1] : static_cast<uint32_t>(count);
    file.sessions.push_back(
        AnalyseSession(records, starts[n], end, static_cast<uint32_t>(n), leftOut));
    // Each copy carries its session index from MarkSession, so the best that BestOfSessions picks
    // still names its session.
    results.push_back(file.sessions.back().analysis.results);
  }
  file.best = BestOfSessions(results);
  for (const LeftOut& span : leftOut) {
    LeftOutStretch total{span, 0, 0};
    for (const SessionSpeeds& s : file.sessions) {
      for (const LeftOutStretch& part : s.leftOut) {
        // Parts are matched by value. Identical spans given twice each receive the same sum, and a
        // span that touched no session keeps 0 records and 0 m.
        if (part.span != span) continue;
        total.records += part.records;
        total.distance += part.distance;
      }
    }
    file.leftOut.push_back(total);
  }
  return file;
}

FileSpeeds AnalyseSbpFileSpeeds(const uint8_t* fileBytes, uint32_t fileByteCount,
                                const std::vector<LeftOut>& leftOut) {
  const SbpRecords found = FindSbpRecords(fileBytes, fileByteCount);
  std::vector<SbpRecord> records(found.count);
  for (uint32_t i = 0; i < found.count; ++i) {
    records[i] = DecodeSbpRecord(found.first + static_cast<size_t>(i) * kSbpRecordSize);
  }
  return AnalyseFileSpeeds(records.data(), records.size(), leftOut);
}

SpeedAnalysis JoinedAnalysis(const FileSpeeds& file) {
  SpeedAnalysis joined;
  CleanLog& log = joined.log;
  // sampleBase[n] is the joined index of session n's first sample; it moves the windows of
  // file.best by the session they name.
  std::vector<size_t> sampleBase;
  size_t totalSamples = 0, totalSegments = 0, totalRuns = 0;
  for (const SessionSpeeds& session : file.sessions) {
    totalSamples += session.analysis.log.samples.size();
    totalSegments += session.analysis.log.segments.size();
    totalRuns += session.analysis.runs.size();
  }
  ReserveLarge(log.samples, totalSamples);
  log.segments.reserve(totalSegments);
  joined.runs.reserve(totalRuns);
  for (const SessionSpeeds& session : file.sessions) {
    const CleanLog& part = session.analysis.log;
    const size_t samples = log.samples.size();
    const size_t segments = log.segments.size();
    // Each session's distances start at 0, so they are raised by the distance reached so far to
    // keep distance rising through the whole file.
    const double metres = log.samples.empty() ? 0 : log.samples.back().distance;
    sampleBase.push_back(samples);
    log.samples.insert(log.samples.end(), part.samples.begin(), part.samples.end());
    for (size_t i = samples; i < log.samples.size(); ++i) log.samples[i].distance += metres;
    for (const Segment& s : part.segments) {
      log.segments.push_back({s.begin + samples, s.end + samples});
    }
    for (Session s : part.sessions) {
      s.segmentBegin += segments;
      s.segmentEnd += segments;
      s.sampleBegin += samples;
      s.sampleEnd += samples;
      log.sessions.push_back(s);
    }
    for (const Run& r : session.analysis.runs) {
      joined.runs.push_back({r.begin + samples, r.end + samples});
    }
    for (SpeedResults r : session.analysis.sessionResults) {
      ShiftSamples(r, samples);
      joined.sessionResults.push_back(r);
    }
    // The interval and the gap length come from the first session with samples, not from a median
    // over the file.
    if (log.typicalIntervalMs == 0 && !part.samples.empty()) {
      log.typicalIntervalMs = part.typicalIntervalMs;
      log.gapMs = part.gapMs;
    }
    log.discarded.badTime += part.discarded.badTime;
    log.discarded.poorHdop += part.discarded.poorHdop;
    log.discarded.fewSatellites += part.discarded.fewSatellites;
    log.discarded.spikes += part.discarded.spikes;
    log.recordCount += part.recordCount;
    log.gaps += part.gaps;
    log.timeSteps += part.timeSteps;
    log.trackBreaks += part.trackBreaks;
  }
  joined.results = file.best;
  for (WindowResult* w : Windows(joined.results)) {
    if (w->found) {
      w->first += sampleBase[w->session];
      w->last += sampleBase[w->session];
    }
  }
  return joined;
}

}  // namespace zq37::analysis
