/*
 * Converts text between the program's UTF-8 and the UTF-16 of the Windows API, and turns a system
 * error code into a one-line message.
 */
#include "link/win32_text.h"

#ifdef _WIN32

#include <windows.h>

namespace zq37 {

std::wstring Utf16FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Each conversion is called twice: first with no buffer to learn the length, then to fill a
  // string of that length. Empty input returns earlier, and a first call that fails leaves n at 0
  // and the result empty.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8FromUtf16(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string SystemErrorText(uint32_t error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
  // argument, which is why the pointer's address is passed and the text is freed with LocalFree.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string words = n > 0 ? Utf8FromUtf16(std::wstring_view(buffer, n)) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  // The system ends its texts with a line break; inner ones join the line.
  for (char& c : words) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  const std::string code = "(error " + std::to_string(error) + ")";
  // For example, "Access is denied.\r\n" becomes "Access is denied. (error 5)", and a code the
  // system has no words for gives only "(error N)".
  return words.empty() ? code : words + " " + code;
}

}  // namespace zq37

#endif
