// Local times that tests give to the code that stamps file names.
#pragma once

#include <ctime>

namespace zq37::test {

// 31 January 2014, 23:59:59: every field at its widest.
inline std::tm EndOfJanuary2014() {
  std::tm t{};
  t.tm_year = 114;
  t.tm_mon = 0;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 59;
  return t;
}

}  // namespace zq37::test
