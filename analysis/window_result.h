// One best stretch of a log: where it lies and how fast it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zq37::analysis {

struct WindowResult {
  bool found = false;
  size_t first = 0;  // the sample where the stretch starts
  size_t last = 0;   // the sample where it ends; the speeds of first+1..last count
  int64_t startMs = 0;
  int64_t endMs = 0;
  double distance = 0;  // metres sailed
  double speed = 0;     // mean speed, m/s
};

}  // namespace zq37::analysis
