#include "analysis/runs.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

#include "analysis/speed_rules.h"
#include "analysis/time_windows.h"

namespace zq37::analysis {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The recent course of a run: sums of the unit vectors of its samples' courses
// over the last kCourseMeanMs, kept as samples come and go. Only the vectors
// of the samples in the window are held, so a long log costs no more memory
// than a short one.
class RecentCourse {
 public:
  struct UnitVector {
    double east;
    double north;
  };
  static UnitVector Of(float course) {
    const double radians = course * kRadiansPerDegree;
    return {std::sin(radians), std::cos(radians)};
  }

  explicit RecentCourse(const std::vector<Sample>& s) : s_(s) {}
  void Restart(size_t at) {
    window_.clear();
    tail_ = at;
    eastSum_ = northSum_ = 0;
    Add(Of(s_[at].course));
  }
  // Samples are added one after the other, from the one Restart was given.
  void Add(UnitVector v) {
    window_.push_back(v);
    eastSum_ += v.east;
    northSum_ += v.north;
  }
  void DropOlderThan(size_t now) {
    while (tail_ < now && s_[now].timeMs - s_[tail_].timeMs > kCourseMeanMs) {
      eastSum_ -= window_.front().east;
      northSum_ -= window_.front().north;
      window_.pop_front();
      ++tail_;
    }
  }
  // True when the course `v` turns away by more than kTurnDegrees from the
  // mean: the cosine of the angle between them is below that of
  // kTurnDegrees. Courses that cancel out (no clear mean) never count as a
  // turn.
  bool TurnsAway(UnitVector v) const {
    const double length = std::sqrt(eastSum_ * eastSum_ + northSum_ * northSum_);
    if (length < 1e-6) return false;
    static const double kTurnCosine = std::cos(kTurnDegrees * kRadiansPerDegree);
    return v.east * eastSum_ + v.north * northSum_ < kTurnCosine * length;
  }

 private:
  const std::vector<Sample>& s_;
  std::deque<UnitVector> window_;  // samples [tail_, the last added]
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
        const RecentCourse::UnitVector course = RecentCourse::Of(s[i].course);
        if (!recent.TurnsAway(course)) {
          recent.Add(course);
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
