// The utility's version, shown in the window's caption and by zq37 --version.
#pragma once

namespace zq37 {

inline constexpr const char* kTitlePrefix = "ZQ37 UTIL ";
inline constexpr const char* kUtilityVersion = "V1.4Z0104O";

}  // namespace zq37
