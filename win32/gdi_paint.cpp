/*
 * Implements the GDI text helpers by widening UTF-8 to UTF-16 before each wide-character call, and
 * formats numbers through snprintf.
 */
#include "win32/gdi_paint.h"

#include <cstdio>

#include "link/win32_text.h"

namespace zq37 {

void Text(HDC dc, int x, int y, const std::string& text, UINT align) {
  SetTextAlign(dc, align);
  const std::wstring wide = Utf16FromUtf8(text);
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

int TextWidth(HDC dc, const std::string& text) {
  const std::wstring wide = Utf16FromUtf8(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  // The precision comes from decimals: Fixed(12.345, 1) gives "12.3".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace zq37
