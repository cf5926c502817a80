// The utility's logo (a watch face with a sail), drawn with GDI into a
// rectangle: the Win32 window's picture in the place the form gives it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace zq37 {

void DrawLogo(HDC dc, const RECT& area);

}  // namespace zq37
