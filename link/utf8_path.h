// File names are UTF-8 text throughout the program. A std::filesystem::path
// made from a narrow string reads it in the C library's code page on Windows
// (with MinGW's runtime: byte by byte, so "ä" becomes two letters and the
// file is not found); made from UTF-8 code units it reads them as UTF-8
// everywhere. Going back, path::string() gives UTF-8 on Windows as well.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zq37 {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace zq37
