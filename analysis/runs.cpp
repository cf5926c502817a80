#include "analysis/runs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/speed_rules.h"
#include "analysis/time_windows.h"

namespace zq37::analysis {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The recent course of a run: sums of the unit vectors of its samples' courses
// over the last kCourseMeanMs, kept as samples come and go.
class RecentCourse {
 public:
  explicit RecentCourse(const std::vector<Sample>& s) : s_(s), east_(s.size()), north_(s.size()) {
    for (size_t i = 0; i < s.size(); ++i) {
      east_[i] = std::sin(s[i].course * kRadiansPerDegree);
      north_[i] = std::cos(s[i].course * kRadiansPerDegree);
    }
  }
  void Restart(size_t at) {
    tail_ = at;
    eastSum_ = northSum_ = 0;
    Add(at);
  }
  void Add(size_t i) {
    eastSum_ += east_[i];
    northSum_ += north_[i];
  }
  void DropOlderThan(size_t now) {
    while (tail_ < now && s_[now].timeMs - s_[tail_].timeMs > kCourseMeanMs) {
      eastSum_ -= east_[tail_];
      northSum_ -= north_[tail_];
      ++tail_;
    }
  }
  // True when `course` turns away by more than kTurnDegrees from the mean.
  // Courses that cancel out (no clear mean) never count as a turn.
  bool TurnsAway(float course) const {
    if (std::hypot(eastSum_, northSum_) < 1e-6) return false;
    const double mean = std::atan2(eastSum_, northSum_) / kRadiansPerDegree;
    double difference = std::fabs(course - mean);
    difference = std::fmod(difference, 360.0);
    if (difference > 180.0) difference = 360.0 - difference;
    return difference > kTurnDegrees;
  }

 private:
  const std::vector<Sample>& s_;
  std::vector<double> east_;  // the unit vector of each sample's course
  std::vector<double> north_;
  size_t tail_ = 0;
  double eastSum_ = 0;
  double northSum_ = 0;
};

}  // namespace

std::vector<Run> CutRuns(const CleanLog& log) {
  const std::vector<Sample>& s = log.samples;
  std::vector<Run> runs;
  RecentCourse recent(s);
  for (const Segment& segment : log.segments) {
    bool inRun = false;
    for (size_t i = segment.begin; i < segment.end; ++i) {
      if (s[i].speed < kRunMinSpeed) {
        if (inRun) runs.back().end = i;
        inRun = false;
        continue;
      }
      if (inRun && s[i].timeMs - s[i - 1].timeMs > log.gapMs) {
        // What the rider did in a gap is unseen: the run ends before it.
        runs.back().end = i;
        inRun = false;
      }
      if (inRun) {
        recent.DropOlderThan(i);
        if (!recent.TurnsAway(s[i].course)) {
          recent.Add(i);
          continue;
        }
        runs.back().end = i;
      }
      runs.push_back({i, i});
      recent.Restart(i);
      inRun = true;
    }
    if (inRun) runs.back().end = segment.end;
  }
  return runs;
}

std::vector<WindowResult> BestWindowPerRun(const CleanLog& log, const std::vector<Run>& runs,
                                           int64_t durationMs) {
  std::vector<WindowResult> best;
  for (const Run& run : runs) {
    const WindowResult w = BestTimeWindow(log.samples, run.begin, run.end, durationMs);
    if (w.found) best.push_back(w);
  }
  std::stable_sort(best.begin(), best.end(),
                   [](const WindowResult& x, const WindowResult& y) { return x.speed > y.speed; });
  return best;
}

}  // namespace zq37::analysis
