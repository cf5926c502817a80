/*
 * Decides by how much of the window's extra width and height each control moves and grows, then
 * applies those shares. GrowthSharesOf checks a few controls by name first, then the children of
 * the Connection and Common Commands groups, then the controls on the Settings and Log Data pages.
 * Every other control gets zero shares and keeps its designed place. GrownPlace turns the shares
 * into pixels.
 */
#include "form/form_growth.h"

#include <cmath>
#include <string_view>

namespace zq37 {

namespace {

// The share of a top group's extra width its lists take.
constexpr double kListShareOfWidth = 0.5;

bool InStretchedGroup(const FormControl& c) {
  return c.parent == "GroupBox_Port" || c.parent == "Common_Command";
}

bool OnCentredPage(const FormControl& c) {
  const std::string& page = PageOf(c);
  return page == "TabSheet_sno" || page == "TabSheet_logdata";
}

int Share(int extra, double share) { return static_cast<int>(std::lround(extra * share)); }

}  // namespace

GrowthShares GrowthSharesOf(const FormControl& c) {
  constexpr double page = kPageShareOfHeight;
  const std::string_view name = c.name;
  if (name == "PageControl" || name == "StringGrid1") return {0, 0, 1, page};
  if (name == "Edit_StringGrid") return {0, page, 1, 0};
  if (name == "BitBtn_MapView") return {1, page, 0, 0};
  if (name == "Memo_MP") return {0, page, 1, 1 - page};
  if (name == "GroupBox_Port" || name == "Common_Command") return {0, 0, 1, 0};
  if (InStretchedGroup(c)) {
    const FormControl& group = FormControlNamed(c.parent);
    // Compares the control's centre with half the group's designed width. BitBtn_connect has a
    // centre of 214+85 = 299, which exceeds 401/2 = 200, so it follows the right edge.
    // ComboBox_COM has a centre of 106, so it stays and grows as a list.
    if (c.at.x + c.at.width / 2 > group.at.width / 2) return {1, 0, 0, 0};
    const bool list = c.kind == ControlKind::kCombo || c.kind == ControlKind::kEditableCombo;
    return {0, 0, list ? kListShareOfWidth : 0, 0};
  }
  // PageOf returns a page's own name for the page itself, so kPage entries are excluded here to
  // keep the pages from moving.
  if (OnCentredPage(c) && c.kind != ControlKind::kPage) return {0.5, 0.5 * page, 0, 0};
  return {};
}

FormRect GrownPlace(const FormControl& control, FormRect at, int extraWidth, int extraHeight) {
  const GrowthShares s = GrowthSharesOf(control);
  // Edges rounded, not lengths: a control that ends where the next begins
  // (the pages and the memo) still does after growing.
  const int left = Share(extraWidth, s.moveX);
  const int top = Share(extraHeight, s.moveY);
  // Suppose the extra height is 10. Edit_StringGrid gets a top of lround(7.5) = 8 and a bottom of
  // 8, so its height is unchanged. The memo gets a top of 8 and a bottom of 10, growing by 2, and
  // still starts where the pages' bottom of 8 ends.
  const int right = Share(extraWidth, s.moveX + s.growWidth);
  const int bottom = Share(extraHeight, s.moveY + s.growHeight);
  return {at.x + left, at.y + top, at.width + right - left, at.height + bottom - top};
}

}  // namespace zq37
