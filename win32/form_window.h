// The form's controls as Win32 windows: each entry of the description
// (form/form_controls.h) becomes its control, known by its name. The top
// area's controls are children of the main window; each page is a child
// window over the tab control's display area holding the controls of that
// page, so that switching pages shows or hides one window. Groups and panels
// are drawn frames beside their controls, as in a dialog, and places are
// scaled from 96 dpi to the screen's.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "form/form_controls.h"

namespace zq37 {

class FormWindow {
 public:
  // Makes every control of the form in `window` (the main window).
  FormWindow(HWND window, HINSTANCE instance);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // The control of that name; throws std::out_of_range for a name not made.
  HWND operator[](std::string_view name) const;
  // The name of the control with this command id; "" for none.
  std::string NameOfId(int id) const;
  // Pixels at this screen's resolution for a length at 96 dpi.
  int Scale(int length) const { return MulDiv(length, dpi_, 96); }

  std::string Text(std::string_view name) const;
  void SetText(std::string_view name, const std::string& text);
  bool Checked(std::string_view name) const;
  void Enable(std::string_view name, bool enabled);
  bool Enabled(std::string_view name) const;
  void Show(std::string_view name, bool shown);
  void SetHint(std::string_view name, const std::string& hint);
  std::string Hint(std::string_view name) const;
  void Focus(std::string_view name);

  // Combo boxes.
  int ComboIndex(std::string_view name) const;
  void SetComboIndex(std::string_view name, int index);
  std::vector<std::string> ComboItems(std::string_view name) const;
  void SetComboItems(std::string_view name, const std::vector<std::string>& items);

  // Places every control for a client area `extraWidth` x `extraHeight`
  // pixels larger than designed (form/form_growth.h); 0 x 0 is the design.
  void Grow(int extraWidth, int extraHeight);

  // The page control: the page whose tab is chosen is shown.
  void ShowChosenPage();
  void ChoosePage(std::string_view pageName);

  // WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT / WM_CTLCOLORBTN: the brush for a
  // control with a colour or a grey ground of its own; nullptr for the rest.
  HBRUSH ColourControl(HDC dc, HWND control) const;
  // WM_DRAWITEM of a coloured button or the logo; false for other controls.
  bool Draw(const DRAWITEMSTRUCT& item) const;

 private:
  struct Made {
    const FormControl* control;
    HWND hwnd;
    int id;
  };
  HWND MakeControl(const FormControl& control, int id);
  // Its place in its parent window for the window grown by extra pixels,
  // and how tall its window is (a drop-down list's includes its list).
  RECT PlaceOf(const FormControl& control, int extraWidth, int extraHeight) const;
  HWND ParentOf(const FormControl& control) const;
  void PlacePages();
  void AddHint(HWND control, const std::string& hint);
  const Made* Find(std::string_view name) const;
  const Made* FindHandle(HWND hwnd) const;

  HWND window_;
  HINSTANCE instance_;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HBRUSH greyGround_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND tabs_ = nullptr;
  std::vector<HWND> pages_;  // in tab order: the visible pages
  std::vector<Made> made_;
  std::map<std::string, std::string, std::less<>> hints_;
};

// The window class of the page windows: they hand their controls' messages
// to the main window. Registered once before the first FormWindow.
bool RegisterPageClass(HINSTANCE instance);

}  // namespace zq37
