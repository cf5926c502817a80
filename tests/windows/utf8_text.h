// Paths and literals as the UTF-8 text our programs take and print.
#pragma once

#include <filesystem>
#include <string>

namespace zq37::test {

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::string Utf8(const char8_t* text) { return Utf8(std::filesystem::path(text)); }

}  // namespace zq37::test
