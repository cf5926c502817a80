/*
 * Cuts a log's records into pieces at the export's split points, analyses each piece's decoded
 * records and reduces each analysis to a SessionSummary: time span, fix count, distance, bounding
 * box and the results found. PieceBounds is shared by SummariseSessions and AnalyseSession, so a
 * piece number names the same records in both. Results with left-out stretches take another path,
 * through AnalyseFileSpeeds over one session's own records, keeping only the first session it
 * reports.
 */
#include "library/session_summary.h"

#include <algorithm>

#include "analysis/speed_results.h"
#include "logdata/sbp_record.h"
#include "logdata/sbp_sessions.h"

namespace zq37::library {

namespace {

// The fastest single sample the analysis trusted (spikes are already out),
// over the time it stands for.
analysis::WindowResult MaxSpeed(const analysis::CleanLog& log) {
  analysis::WindowResult best;
  for (const analysis::Segment& segment : log.segments) {
    for (size_t i = segment.begin; i < segment.end; ++i) {
      const analysis::Sample& s = log.samples[i];
      // A later sample replaces the best only when faster by more than kTieMargin, so among
      // near-equal samples the earliest stays.
      if (best.found && s.speed <= best.speed + analysis::kTieMargin) continue;
      best.found = true;
      best.speed = s.speed;
      // The window runs from the previous sample to this one, so its time and distance cover the
      // interval the speed stands for; the first sample of a segment has no previous one and gives
      // a window of zero length.
      best.first = i > segment.begin ? i - 1 : i;
      best.last = i;
      best.startMs = log.samples[best.first].timeMs;
      best.endMs = s.timeMs;
      best.distance = s.distance - log.samples[best.first].distance;
    }
  }
  return best;
}

std::vector<StoredResult> ResultsOf(const analysis::SpeedAnalysis& a) {
  std::vector<StoredResult> results;
  // Only found results are kept, each under its row key, and the fastest single sample is appended
  // as "max".
  for (const analysis::NamedResult& row : analysis::ResultRows(a.results)) {
    if (row.result->found) results.push_back({row.key, *row.result});
  }
  const analysis::WindowResult max = MaxSpeed(a.log);
  if (max.found) results.push_back({"max", max});
  return results;
}

SessionSummary Summarise(const analysis::SpeedAnalysis& a, uint32_t piece) {
  const std::vector<analysis::Sample>& samples = a.log.samples;
  SessionSummary s;
  s.piece = piece;
  // front() and back() need a sample; SummariseSessions calls this only when the analysis has
  // samples.
  s.startMs = samples.front().timeMs;
  s.endMs = samples.back().timeMs;
  s.points = static_cast<uint32_t>(samples.size());
  s.distance = samples.back().distance;
  s.minLat = s.maxLat = samples.front().lat;
  s.minLon = s.maxLon = samples.front().lon;
  for (const analysis::Sample& p : samples) {
    s.minLat = std::min(s.minLat, p.lat);
    s.maxLat = std::max(s.maxLat, p.lat);
    s.minLon = std::min(s.minLon, p.lon);
    s.maxLon = std::max(s.maxLon, p.lon);
  }
  s.results = ResultsOf(a);
  return s;
}

std::vector<uint32_t> PieceBounds(const uint8_t* records, uint32_t count) {
  std::vector<uint32_t> bounds = FindSplitPoints(records, count, zq37::kSessionGapSeconds);
  // Adding 0 and count turns split points into piece bounds: split points {120, 300} over 500
  // records give {0, 120, 300, 500}, that is pieces [0,120), [120,300) and [300,500).
  bounds.insert(bounds.begin(), 0);
  bounds.push_back(count);
  return bounds;
}

std::vector<SbpRecord> Decoded(const uint8_t* records, uint32_t begin, uint32_t end) {
  std::vector<SbpRecord> decoded;
  decoded.reserve(end - begin);
  for (uint32_t i = begin; i < end; ++i) {
    decoded.push_back(DecodeSbpRecord(records + size_t{i} * kSbpRecordSize));
  }
  return decoded;
}

analysis::SpeedAnalysis AnalysePiece(const uint8_t* records, uint32_t begin, uint32_t end) {
  const std::vector<SbpRecord> decoded = Decoded(records, begin, end);
  return analysis::AnalyseSpeeds(decoded.data(), decoded.size());
}

}  // namespace

std::vector<SessionSummary> SummariseSessions(const uint8_t* records, uint32_t count) {
  std::vector<SessionSummary> sessions;
  if (count == 0) return sessions;
  const std::vector<uint32_t> bounds = PieceBounds(records, count);
  for (uint32_t piece = 0; piece + 1 < bounds.size(); ++piece) {
    const analysis::SpeedAnalysis a = AnalysePiece(records, bounds[piece], bounds[piece + 1]);
    // A piece without usable samples is skipped, but the piece number still advances, so later
    // pieces keep the number of their position in the log.
    if (a.log.samples.empty()) continue;
    sessions.push_back(Summarise(a, piece));
    sessions.back().begin = bounds[piece];
    sessions.back().end = bounds[piece + 1];
  }
  return sessions;
}

std::optional<analysis::SpeedAnalysis> AnalyseSession(const uint8_t* records, uint32_t count,
                                                      uint32_t piece) {
  if (count == 0) return std::nullopt;
  const std::vector<uint32_t> bounds = PieceBounds(records, count);
  // Piece n needs bounds n and n+1; with bounds {0, 120, 500} only pieces 0 and 1 exist, and piece
  // 2 gives nothing.
  if (size_t{piece} + 1 >= bounds.size()) return std::nullopt;
  return AnalysePiece(records, bounds[piece], bounds[piece + 1]);
}

analysis::FileSpeeds SessionSpeedsLeftOut(const uint8_t* records, uint32_t count,
                                          const std::vector<analysis::LeftOut>& leftOut) {
  const std::vector<SbpRecord> decoded = Decoded(records, 0, count);
  return analysis::AnalyseFileSpeeds(decoded.data(), decoded.size(), leftOut);
}

std::vector<StoredResult> SessionResults(const uint8_t* records, uint32_t count,
                                         const std::vector<analysis::LeftOut>& leftOut) {
  const analysis::FileSpeeds speeds = SessionSpeedsLeftOut(records, count, leftOut);
  // Only the first session that AnalyseFileSpeeds reports gives results; none are stored when it
  // reports none.
  if (speeds.sessions.empty()) return {};
  return ResultsOf(speeds.sessions.front().analysis);
}

}  // namespace zq37::library
