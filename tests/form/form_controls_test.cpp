// The form's description, as both windows read it: every control can be
// built (its parent comes first, its name is its own) and lies where the
// user can see it, inside the page, group or window it belongs to.
#include "form/form_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace zq37 {
namespace {

// The area a page shows its controls in: the page control's size less its
// tabs and frame.
constexpr int kPageWidth = 621 - 4;
constexpr int kPageHeight = 297 - 26;

TEST(FormControls, EveryParentComesFirstAndEveryNameIsOwn) {
  std::set<std::string> built = {""};
  for (const FormControl& c : FormControls()) {
    EXPECT_TRUE(built.count(c.parent))
        << c.name << " lies in " << c.parent << ", not built before it";
    EXPECT_TRUE(built.insert(c.name).second) << c.name << " is named twice";
  }
}

TEST(FormControls, ShownControlsLieInsideWhatHoldsThem) {
  for (const FormControl& c : FormControls()) {
    if (c.kind == ControlKind::kPage || !c.visible) continue;
    SCOPED_TRACE(c.name);
    EXPECT_GT(c.at.width, 0);
    EXPECT_GT(c.at.height, 0);
    int right = kFormClientWidth, bottom = kFormClientHeight;
    if (!c.parent.empty()) {
      const FormControl& parent = FormControlNamed(c.parent);
      right = parent.kind == ControlKind::kPage ? kPageWidth : parent.at.width;
      bottom = parent.kind == ControlKind::kPage ? kPageHeight : parent.at.height;
    }
    EXPECT_GE(c.at.x, 0);
    EXPECT_GE(c.at.y, 0);
    EXPECT_LE(c.at.x + c.at.width, right);
    EXPECT_LE(c.at.y + c.at.height, bottom);
  }
}

// Pixels two rectangles share across and down (0 or less: none).
int SharedPixels(int a, int aLength, int b, int bLength) {
  return std::min(a + aLength, b + bLength) - std::max(a, b);
}

TEST(FormControls, NoTwoShownControlsOfOneParentOverlap) {
  // A button over another takes the clicks meant for it (a "Read" over
  // "Reset" resets the watch). Group frames alone may share their 1-pixel
  // edge, as the window has always drawn them.
  const std::vector<FormControl>& form = FormControls();
  for (size_t i = 0; i < form.size(); ++i) {
    const FormControl& a = form[i];
    if (!a.visible || a.kind == ControlKind::kPage) continue;
    for (size_t j = i + 1; j < form.size(); ++j) {
      const FormControl& b = form[j];
      if (!b.visible || b.kind == ControlKind::kPage || b.parent != a.parent) continue;
      const int across = SharedPixels(a.at.x, a.at.width, b.at.x, b.at.width);
      const int down = SharedPixels(a.at.y, a.at.height, b.at.y, b.at.height);
      if (across <= 0 || down <= 0) continue;
      const bool frames = a.kind == ControlKind::kGroup && b.kind == ControlKind::kGroup;
      EXPECT_TRUE(frames && std::min(across, down) == 1)
          << a.name << " and " << b.name << " overlap by " << across << " x " << down << " px";
    }
  }
}

TEST(FormControls, PlacesOnAPageAddUpTheirGroups) {
  // "Browse" of "File Selection" at (508, 22) in the group at (6, 78).
  const FormControl& browse = FormControlNamed("Button_Browse");
  EXPECT_EQ(PageOf(browse), "TabSheet_logdata");
  const FormRect at = PlaceOnPage(browse);
  EXPECT_EQ(at.x, 6 + 508);
  EXPECT_EQ(at.y, 78 + 22);
  EXPECT_EQ(PageOf(FormControlNamed("BitBtn_connect")), "");
  EXPECT_EQ(PlaceOnPage(FormControlNamed("BitBtn_connect")).x, 232 + 214);
  EXPECT_EQ(FormControls()[FormControlIndex("Memo_MP")].name, "Memo_MP");
  EXPECT_THROW(FormControlNamed("no such control"), std::out_of_range);
}

}  // namespace
}  // namespace zq37
