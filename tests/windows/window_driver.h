// What the drivers of zq37util.exe's main window share, on top of
// driver_support.h: its controls found by the names of the form's
// description, clicked as the buttons report a click, read and written.
// Each driver prints "FAILED: ..." and exits 1 at the first step that does
// not do what it should.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "tests/windows/driver_support.h"
#include "win32/control_ids.h"

namespace driver {

using namespace zq37::test;

inline bool Exists(const std::string& utf8) {
  return GetFileAttributesW(Wide(utf8).c_str()) != INVALID_FILE_ATTRIBUTES;
}

class Window {
 public:
  explicit Window(HWND main) : main_(main) {}

  HWND Control(const char* name) const {
    HWND found = FindControl(main_, name);
    if (found == nullptr) Fail(std::string("no control ") + name + " in the window");
    return found;
  }
  // A click as the button reports it; returns once the handler has run.
  void Click(const char* name, UINT timeoutMs = 300000) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(main_, WM_COMMAND, MAKEWPARAM(zq37::ControlId(name), BN_CLICKED),
                             reinterpret_cast<LPARAM>(Control(name)), SMTO_NORMAL, timeoutMs,
                             &result)) {
      Fail(std::string(name) + " did not return within " + std::to_string(timeoutMs) + " ms");
    }
  }
  // A click whose handler waits for the user (a dialog): returns at once.
  void ClickLater(const char* name) const {
    PostMessageW(main_, WM_COMMAND, MAKEWPARAM(zq37::ControlId(name), BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(name)));
  }
  std::string Text(HWND hwnd) const {
    const LRESULT n = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return std::string(text.begin(), text.end());  // the texts checked are ASCII
  }
  std::string Text(const char* name) const { return Text(Control(name)); }
  void SetText(const char* name, const std::string& text) const {
    SendMessageW(Control(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }
  // The next page, as the Right key in the page control chooses it.
  void NextPage() const {
    SendMessageW(Control("PageControl"), WM_KEYDOWN, VK_RIGHT, 0);
    Sleep(300);
  }
  HWND main() const { return main_; }

 private:
  HWND main_;
};

// Prints "shot NAME" and waits for SHOT_DIR\NAME.done: the test script
// takes a picture of the whole screen.
inline void Shot(const std::string& dir, const char* name) {
  std::printf("shot %s\n", name);
  std::fflush(stdout);
  const std::wstring done = Wide(dir + "\\" + name + ".done");
  if (!WaitFor(60, [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
    Fail(std::string("no screenshot ") + name + " within 60 s");
  }
}

}  // namespace driver
