/*
 * Paints the logo into a given rectangle with GDI. It first fills the rectangle with the
 * button-face colour, then draws shapes whose corners are given on a fixed design grid; Grid maps
 * those grid coordinates to device pixels inside the rectangle. Fill picks the DC brush and the
 * null pen, so each following shape is filled with the chosen colour and has no outline. The DC's
 * state is saved before drawing and restored afterwards.
 */
#include "win32/logo.h"

namespace zq37 {

namespace {

// The logo is drawn on a 129 x 148 grid, scaled to the area.
constexpr int kGridWidth = 129;
constexpr int kGridHeight = 148;

class Grid {
 public:
  explicit Grid(const RECT& area) : area_(area) {}
  int X(double x) const {
    // Rounds to the nearest pixel. For example, with area left 0 and right 258, X(64.5) gives 64.5
    // * 258 / 129 + 0.5 = 129.5, which truncates to 129.
    return area_.left + static_cast<int>(x * (area_.right - area_.left) / kGridWidth + 0.5);
  }
  int Y(double y) const {
    return area_.top + static_cast<int>(y * (area_.bottom - area_.top) / kGridHeight + 0.5);
  }
  POINT P(double x, double y) const { return POINT{X(x), Y(y)}; }

 private:
  RECT area_;
};

void Fill(HDC dc, COLORREF colour) {
  SelectObject(dc, GetStockObject(DC_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  SetDCBrushColor(dc, colour);
}

}  // namespace

void DrawLogo(HDC dc, const RECT& area) {
  const COLORREF slate = RGB(0x2b, 0x3a, 0x4a);
  const COLORREF sea = RGB(0x1d, 0x6f, 0xa5);
  const Grid g(area);
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  // Brush, pen, font, background mode, text colour and alignment are all changed below; RestoreDC
  // puts the caller's settings back.
  const int saved = SaveDC(dc);
  // The strap above and below the face.
  Fill(dc, slate);
  // The corner size is a difference of two grid positions, so the area's offset cancels and only
  // the scaled width and height remain.
  RoundRect(dc, g.X(44), g.Y(2), g.X(85), g.Y(28), g.X(12) - g.X(0), g.Y(12) - g.Y(0));
  RoundRect(dc, g.X(44), g.Y(120), g.X(85), g.Y(146), g.X(12) - g.X(0), g.Y(12) - g.Y(0));
  // The bezel, the ring and the face.
  Ellipse(dc, g.X(9.5), g.Y(19), g.X(119.5), g.Y(129));
  Fill(dc, sea);
  Ellipse(dc, g.X(15.5), g.Y(25), g.X(113.5), g.Y(123));
  Fill(dc, RGB(0xee, 0xf6, 0xfb));
  Ellipse(dc, g.X(22.5), g.Y(32), g.X(106.5), g.Y(116));
  // Two sails and the hull.
  Fill(dc, sea);
  const POINT mainsail[] = {g.P(60, 36), g.P(60, 96), g.P(28, 96)};
  Polygon(dc, mainsail, 3);
  Fill(dc, RGB(0xf0, 0x8a, 0x24));
  const POINT jib[] = {g.P(66, 44), g.P(66, 96), g.P(92, 96)};
  Polygon(dc, jib, 3);
  Fill(dc, slate);
  const POINT hull[] = {g.P(26, 102), g.P(45, 108), g.P(64.5, 110), g.P(84, 108), g.P(103, 102),
                        g.P(98, 108), g.P(82, 113), g.P(64.5, 114), g.P(47, 113), g.P(31, 108)};
  Polygon(dc, hull, 10);
  // The name on the lower strap.
  LOGFONTW name{};
  // A negative height asks for a character height, not a cell height, so the text scales with the
  // grid.
  name.lfHeight = -(g.Y(14) - g.Y(0));
  name.lfWeight = FW_BOLD;
  lstrcpyW(name.lfFaceName, L"Arial");
  HFONT font = CreateFontIndirectW(&name);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xff, 0xff, 0xff));
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  TextOutW(dc, g.X(64.5), g.Y(140), L"ZQ37", 4);
  // Restoring first deselects the font; a font must not still be selected into a DC when
  // DeleteObject is called on it.
  RestoreDC(dc, saved);
  DeleteObject(font);
}

}  // namespace zq37
