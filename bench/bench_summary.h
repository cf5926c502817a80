// The one-screen summary that bench/run prints at the end: each benchmark
// adds its headline figures here, one line each (what was measured, the
// figure, its target, met or not), to the file named by ZQ37_BENCH_SUMMARY.
// Without that variable (a benchmark run by hand) nothing is written.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zq37::bench {

// Lines of "what<TAB>figure<TAB>target<TAB>met|MISSED|-"; "-" where the
// figure has no target and is shown for comparison only.
enum class Verdict { kMet, kMissed, kNoTarget };

inline void AddToSummary(const std::string& what, const std::string& figure,
                         const std::string& target, Verdict verdict) {
  const char* path = std::getenv("ZQ37_BENCH_SUMMARY");
  if (path == nullptr || *path == '\0') return;
  std::FILE* f = std::fopen(path, "a");
  if (f == nullptr) return;
  const char* said = verdict == Verdict::kMet      ? "met"
                     : verdict == Verdict::kMissed ? "MISSED"
                                                   : "-";
  std::fprintf(f, "%s\t%s\t%s\t%s\n", what.c_str(), figure.c_str(), target.c_str(), said);
  std::fclose(f);
}

inline void AddToSummary(const std::string& what, const std::string& figure,
                         const std::string& target, bool met) {
  AddToSummary(what, figure, target, met ? Verdict::kMet : Verdict::kMissed);
}

// printf into a std::string, for the figures.
template <typename... Values>
std::string Format(const char* format, Values... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace zq37::bench
