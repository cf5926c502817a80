// One best stretch of a log: where it lies and how fast it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zq37::analysis {

// Windows whose speeds differ by less than this (m/s) are equally fast; the
// earliest of them is the result, whatever the rounding of the sums.
inline constexpr double kTieMargin = 1e-9;

struct WindowResult {
  bool found = false;
  size_t first = 0;  // the sample where the stretch starts
  size_t last = 0;   // the sample where it ends; the speeds of first+1..last count
  int64_t startMs = 0;
  int64_t endMs = 0;
  double distance = 0;   // metres sailed
  double speed = 0;      // mean speed, m/s
  uint32_t session = 0;  // the session of the log (counted from 0) it lies in
};

}  // namespace zq37::analysis
