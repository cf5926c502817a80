// The form's description, as both windows read it: every control can be
// built (its parent comes first, its name is its own) and lies where the
// user can see it, inside the page, group or window it belongs to.
#include "form/form_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
