#include "analysis/time_windows.h"

#include <algorithm>

namespace zq37::analysis {

namespace {

// The times where a credited interval of samples [begin, end) starts or ends,
// in order, each with the first sample whose time is that time or later.
class Breakpoints {
 public:
  Breakpoints(const std::vector<Sample>& s, size_t begin, size_t end)
      : s_(s), begin_(begin), sample_(begin), end_(end) {
    atStart_ = CreditStartsApart();
  }
  bool Done() const { return sample_ >= end_; }
  int64_t Time() const {
    const Sample& x = s_[sample_];
    return atStart_ ? x.timeMs - x.creditMs : x.timeMs;
  }
  size_t SampleIndex() const { return sample_; }
  void Next() {
    if (atStart_) {
      atStart_ = false;
      return;
    }
    ++sample_;
    atStart_ = CreditStartsApart();
  }

 private:
  // Whether the sample's credited interval starts apart from the sample
  // before (after a hole); otherwise its start is that sample's time, a
  // breakpoint already.
  bool CreditStartsApart() const {
    if (sample_ >= end_ || s_[sample_].creditMs == 0) return false;
    return sample_ == begin_ || s_[sample_].timeMs - s_[sample_].creditMs != s_[sample_ - 1].timeMs;
  }

  const std::vector<Sample>& s_;
  size_t begin_;
  size_t sample_;
  size_t end_;
  bool atStart_ = false;
};

// The window [from, to] of samples [begin, end): `fromSample` and `toSample`
// are the first samples at or after each end.
WindowResult TimeWindow(const std::vector<Sample>& s, int64_t from, size_t fromSample, int64_t to,
                        size_t toSample) {
  WindowResult w;
  w.found = true;
  w.startMs = from;
  w.endMs = to;
  w.first = s[fromSample].timeMs == from || fromSample == 0 ? fromSample : fromSample - 1;
  w.last = toSample;
  w.distance = DistanceAt(s, toSample, to) - DistanceAt(s, fromSample, from);
  w.speed = w.distance * 1000.0 / static_cast<double>(to - from);
  return w;
}

}  // namespace

double DistanceAt(const std::vector<Sample>& samples, size_t k, int64_t x) {
  const Sample& at = samples[k];
  if (at.timeMs == x) return at.distance;  // on a fix, as most windows' ends are
  const int64_t before = std::min<int64_t>(at.timeMs - x, at.creditMs);
  return at.distance - at.speed * static_cast<double>(before) / 1000.0;
}

WindowResult Stretch(const std::vector<Sample>& samples, size_t a, size_t b) {
  WindowResult w;
  w.found = true;
  w.first = a;
  w.last = b;
  w.startMs = samples[a].timeMs;
  w.endMs = samples[b].timeMs;
  w.distance = samples[b].distance - samples[a].distance;
  w.speed = w.distance * 1000.0 / static_cast<double>(w.endMs - w.startMs);
  return w;
}

void KeepBetter(WindowResult& best, const WindowResult& w) {
  if (!w.found) return;
  if (!best.found || w.speed > best.speed + kTieMargin ||
      (w.speed >= best.speed - kTieMargin && w.startMs < best.startMs)) {
    best = w;
  }
}

WindowResult BestTimeWindow(const std::vector<Sample>& samples, size_t begin, size_t end,
                            int64_t durationMs) {
  WindowResult best;
  if (end <= begin) return best;
  const int64_t first = samples[begin].timeMs;
  const int64_t last = samples[end - 1].timeMs;
  if (last - first < durationMs) return best;
  // Every window is durationMs long, so the best one sails the most; the
  // result is built only for a window that beats the best so far.
  const double tie = kTieMargin * static_cast<double>(durationMs) / 1000.0;
  double bestDistance = -1;
  int64_t bestFrom = 0;
  const auto consider = [&](int64_t from, size_t fromSample, int64_t to, size_t toSample) {
    const double distance =
        DistanceAt(samples, toSample, to) - DistanceAt(samples, fromSample, from);
    if (distance > bestDistance + tie || (distance >= bestDistance - tie && from < bestFrom)) {
      bestDistance = distance;
      bestFrom = from;
      best = TimeWindow(samples, from, fromSample, to, toSample);
    }
  };
  // Windows that start where a credited interval starts or ends ...
  size_t toSample = begin;
  for (Breakpoints from(samples, begin, end); !from.Done(); from.Next()) {
    const int64_t at = from.Time();
    if (at < first) continue;
    const int64_t to = at + durationMs;
    if (to > last) break;
    while (samples[toSample].timeMs < to) ++toSample;
    consider(at, from.SampleIndex(), to, toSample);
  }
  // ... and windows that end there.
  size_t fromSample = begin;
  for (Breakpoints to(samples, begin, end); !to.Done(); to.Next()) {
    const int64_t at = to.Time();
    const int64_t from = at - durationMs;
    if (from < first) continue;
    while (samples[fromSample].timeMs < from) ++fromSample;
    // A window that starts on a fix was measured above; at a steady rate
    // that is every one.
    if (samples[fromSample].timeMs == from) continue;
    consider(from, fromSample, at, to.SampleIndex());
  }
  return best;
}

WindowResult BestTimeWindow(const CleanLog& log, const Session& session, int64_t durationMs) {
  WindowResult best;
  for (size_t i = session.segmentBegin; i < session.segmentEnd; ++i) {
    const Segment& segment = log.segments[i];
    KeepBetter(best, BestTimeWindow(log.samples, segment.begin, segment.end, durationMs));
  }
  return best;
}

WindowResult BestTimeWindow(const CleanLog& log, int64_t durationMs) {
  WindowResult best;
  for (const Session& session : log.sessions) {
    KeepBetter(best, BestTimeWindow(log, session, durationMs));
  }
  return best;
}

}  // namespace zq37::analysis
