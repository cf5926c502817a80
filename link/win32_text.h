// Text at the Windows API: the system speaks UTF-16, the program UTF-8.
#pragma once

#ifdef _WIN32

#include <cstdint>
#include <string>
#include <string_view>

namespace zq37 {

std::wstring Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::wstring_view text);
// The system's own words for an error code (GetLastError), on one line,
// followed by the code: "Access is denied. (error 5)".
std::string SystemErrorText(uint32_t error);

}  // namespace zq37

#endif
