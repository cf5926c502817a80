// How the form's controls follow a window grown beyond its designed size
// (which is also its smallest): the pages take most of the extra height and
// the message log the rest; the point table of "Browse" and the memo take
// the extra width too; the "Connection" and "Common Commands" groups stretch
// with the width, their lists growing and what stands in their right half
// keeping to the right edge; the controls of the other pages keep their
// designed layout, centred in the page's new room. At the designed size every
// control is where the form places it.
#pragma once

#include "form/form_controls.h"

namespace zq37 {

// The share of the extra height that goes to the pages; the memo takes the rest.
inline constexpr double kPageShareOfHeight = 0.75;

// Shares of the window's growth by which a control moves and grows.
struct GrowthShares {
  double moveX = 0;
  double moveY = 0;
  double growWidth = 0;
  double growHeight = 0;
};

GrowthShares GrowthSharesOf(const FormControl& control);

// `at` (the control's designed place, in the window's pixels) moved and grown
// by its shares of `extraWidth` x `extraHeight` (the growth in those pixels).
FormRect GrownPlace(const FormControl& control, FormRect at, int extraWidth, int extraHeight);

}  // namespace zq37
