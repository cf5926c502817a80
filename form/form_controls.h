// The main window's form, described once: every control the user sees on the
// window, its three pages and the memo, with its kind, name, caption, place,
// size, hint and the state it starts in. Both windows build their controls
// from this table (the Qt window in app/form_layout.cpp, the Win32 window in
// win32/); what a control does when used stays with the handlers.
//
// Places are in pixels at 96 dpi, relative to the control the entry lies in
// (its `parent`): the window's client area for the top area, a page for the
// controls of a page, a group or panel for what sits in it. A front end that
// places all controls of a page side by side adds the offsets of the parents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq37 {

enum class ControlKind {
  kPanel,  // a frame around controls (no caption); the window's own area when unnamed
  kGroup,  // a framed group with a caption
  kTabs,   // the page control
  kPage,   // one page of the page control; caption: the tab's text
  kLabel,  // a line of text
  kImage,  // a picture; `artwork` names it
  kButton,
  kCheck,
  kEdit,           // a one-line text box
  kReadOnlyEdit,   // a one-line box for values the watch reports, on a grey ground
  kCombo,          // a drop-down list to choose from
  kEditableCombo,  // a drop-down list whose text can also be typed
  kMemo,           // the message log: many lines, read-only for the user
  kGauge,          // the progress bar
  kTable,          // the point table
};

struct FormRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// How a control's text is drawn beyond the window's font.
struct TextStyle {
  bool bold = false;
  std::optional<uint32_t> colour;  // 0xRRGGBB; none: the system's text colour
  bool greyGround = false;         // a box on the window's grey, not white
};

inline constexpr uint32_t kColourGreen = 0x008000;
inline constexpr uint32_t kColourRed = 0xff0000;
inline constexpr uint32_t kColourMaroon = 0x800000;
inline constexpr uint32_t kColourBlue = 0x0000ff;

struct FormControl {
  ControlKind kind = ControlKind::kLabel;
  std::string name;     // as the handlers know it (BitBtn_connect)
  std::string parent;   // the entry it lies in; "" for the window's client area
  std::string caption;  // a button's, label's or group's text; an edit's or combo's first text
  FormRect at;
  std::string hint;  // the tooltip; "" for none
  bool enabled = true;
  bool visible = true;
  bool checked = false;            // check boxes
  std::vector<std::string> items;  // combo boxes, in index order
  int selectedItem = 0;            // combo boxes with items: the item chosen at start
  TextStyle style;
  std::string artwork;  // images: the picture's name (logo)
};

// The whole form, parents before their children, in the order the controls
// take the keyboard focus.
const std::vector<FormControl>& FormControls();

// The entry of that name; throws std::out_of_range for a name not in the form
// (a typo in a front end shows at its first start, not as a missing control).
const FormControl& FormControlNamed(std::string_view name);

// The entry's index in FormControls(); throws as FormControlNamed does.
size_t FormControlIndex(std::string_view name);

// The place of an entry relative to the page it lies on (or the client area
// for the top area): its own place plus those of its groups and panels.
FormRect PlaceOnPage(const FormControl& control);

// The page (kPage entry) or "" (the client area) an entry lies on.
const std::string& PageOf(const FormControl& control);

// The designed client area, which is also its smallest size.
inline constexpr int kFormClientWidth = 646;
inline constexpr int kFormClientHeight = 576;

// The title before the window knows its version; the connected title is the
// connection's own.
inline constexpr const char* kApplicationTitle = "ZQ37 Utility";

}  // namespace zq37
