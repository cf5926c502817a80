// Small GDI helpers of the Win32 windows' own pictures (the Speeds window's
// track and plot, the Sessions window's chart).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace zq37 {

// The view object kept with its window: set from CreateWindowEx's last
// argument when the window is made, read back for every later message.
template <class View>
View* ViewOf(HWND hwnd, UINT message, LPARAM l) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        hwnd, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  }
  return reinterpret_cast<View*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Paints through a bitmap, so that redrawing never flickers.
template <class Draw>
void PaintBuffered(HWND hwnd, Draw draw) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT area;
  GetClientRect(hwnd, &area);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, area.right, area.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
  FillRect(memory, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  draw(memory, area);
  BitBlt(dc, 0, 0, area.right, area.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(hwnd, &ps);
}

// UTF-8 text at (x, y), placed by `align` (TA_ flags).
void Text(HDC dc, int x, int y, const std::string& text, UINT align);

// How wide the UTF-8 text is in the font selected into dc.
int TextWidth(HDC dc, const std::string& text);

// "12.3": the value with that many decimals, in the C locale.
std::string Fixed(double value, int decimals);

}  // namespace zq37
