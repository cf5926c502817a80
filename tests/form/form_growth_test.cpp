// The form in a grown window: whatever the growth, every shown control stays
// inside what holds it and clear of its neighbours, the table and the memo
// take the room, and at the designed size nothing moves.
#include "form/form_growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zq37 {
namespace {

// The area a page shows its controls in at the designed size.
constexpr int kPageWidth = 621 - 4;
constexpr int kPageHeight = 297 - 26;

struct Growth {
  int width;
  int height;
};

const Growth kGrowths[] = {{0, 0}, {1, 1}, {3, 0}, {0, 7}, {300, 200}, {1274, 441}};

FormRect Grown(const FormControl& c, Growth g) {
  return GrownPlace(c, PlaceOnPage(c), g.width, g.height);
}

// The room of a page once the page control has grown as the form grows it.
FormRect PageRoom(Growth g) {
  const FormControl& tabs = FormControlNamed("PageControl");
  const FormRect grown = GrownPlace(tabs, tabs.at, g.width, g.height);
  return {0, 0, kPageWidth + grown.width - tabs.at.width,
          kPageHeight + grown.height - tabs.at.height};
}

bool Shown(const FormControl& c) { return c.visible && c.kind != ControlKind::kPage; }

TEST(FormGrowth, AtTheDesignedSizeEveryControlIsWhereTheFormPlacesIt) {
  for (const FormControl& c : FormControls()) {
    const FormRect at = PlaceOnPage(c);
    const FormRect grown = GrownPlace(c, at, 0, 0);
    EXPECT_TRUE(at.x == grown.x && at.y == grown.y && at.width == grown.width &&
                at.height == grown.height)
        << c.name;
  }
}

TEST(FormGrowth, ShownControlsStayInsideTheirPageOrWindowAndClearOfEachOther) {
  for (const Growth g : kGrowths) {
    SCOPED_TRACE(::testing::Message() << "grown by " << g.width << " x " << g.height);
    std::vector<const FormControl*> shown;
    for (const FormControl& c : FormControls()) {
      if (!Shown(c)) continue;
      shown.push_back(&c);
      const FormRect at = Grown(c, g);
      const FormRect room = PageOf(c).empty() ? FormRect{0, 0, kFormClientWidth + g.width,
                                                         kFormClientHeight + g.height}
                                              : PageRoom(g);
      EXPECT_GE(at.x, 0) << c.name;
      EXPECT_GE(at.y, 0) << c.name;
      EXPECT_LE(at.x + at.width, room.width) << c.name;
      EXPECT_LE(at.y + at.height, room.height) << c.name;
      if (!c.parent.empty() && FormControlNamed(c.parent).kind != ControlKind::kPage &&
          FormControlNamed(c.parent).kind != ControlKind::kTabs) {
        // Inside its group or panel, as grown.
        const FormRect holder = Grown(FormControlNamed(c.parent), g);
        EXPECT_GE(at.x, holder.x) << c.name;
        EXPECT_LE(at.x + at.width, holder.x + holder.width) << c.name;
      }
    }
    // Controls of one parent that did not overlap at the designed size do
    // not overlap grown (group frames may share their edge, as designed).
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const FormControl& a = *shown[i];
        const FormControl& b = *shown[j];
        if (a.parent != b.parent) continue;
        const FormRect p = Grown(a, g), q = Grown(b, g);
        const int across = std::min(p.x + p.width, q.x + q.width) - std::max(p.x, q.x);
        const int down = std::min(p.y + p.height, q.y + q.height) - std::max(p.y, q.y);
        EXPECT_TRUE(across <= 1 || down <= 1) << a.name << " and " << b.name << " overlap";
      }
    }
  }
}

TEST(FormGrowth, TheTableAndTheMemoTakeTheRoomAndTheMemoKeepsItsMargin) {
  const Growth g{300, 200};
  const FormControl& table = FormControlNamed("StringGrid1");
  const FormControl& memo = FormControlNamed("Memo_MP");
  const FormRect grownTable = Grown(table, g);
  const FormRect grownMemo = Grown(memo, g);
  EXPECT_EQ(grownTable.width, table.at.width + 300);
  EXPECT_EQ(grownTable.height, table.at.height + 150);
  EXPECT_EQ(grownMemo.width, memo.at.width + 300);
  EXPECT_EQ(grownMemo.y, memo.at.y + 150);
  EXPECT_EQ(kFormClientHeight + 200 - (grownMemo.y + grownMemo.height),
            kFormClientHeight - (memo.at.y + memo.at.height));
  // Connect keeps to the right edge of its group; the port list grows.
  EXPECT_EQ(Grown(FormControlNamed("BitBtn_connect"), g).x,
            PlaceOnPage(FormControlNamed("BitBtn_connect")).x + 300);
  EXPECT_EQ(Grown(FormControlNamed("ComboBox_COM"), g).width,
            FormControlNamed("ComboBox_COM").at.width + 150);
}

}  // namespace
}  // namespace zq37
