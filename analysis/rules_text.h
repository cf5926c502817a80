// The speed rules in words, one text for `zq37 speeds --help` and both
// Speeds windows; README says the same. The numbers are those of
// analysis/speed_rules.h.
#pragma once

namespace zq37::analysis {

extern const char* const kSpeedRulesText;

}  // namespace zq37::analysis
