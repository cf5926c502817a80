// What the drivers of zq37util.exe share: finding the window's controls by
// the names of the form's description, clicking them as the buttons report
// a click, waiting for the window (in polls of 100 ms, never timing it), and
// reading message boxes. Each driver prints "FAILED: ..." and exits 1 at the
// first step that does not do what it should.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/control_ids.h"

namespace driver {

inline std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

inline bool Exists(const std::string& utf8) {
  return GetFileAttributesW(Wide(utf8).c_str()) != INVALID_FILE_ATTRIBUTES;
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::printf("FAILED: %s\n", what.c_str());
  std::fflush(stdout);
  std::exit(1);
}

struct Search {
  int id;
  HWND found;
};

inline BOOL CALLBACK MatchId(HWND hwnd, LPARAM l) {
  auto* search = reinterpret_cast<Search*>(l);
  if (GetDlgCtrlID(hwnd) != search->id) return TRUE;
  search->found = hwnd;
  return FALSE;
}

class Window {
 public:
  explicit Window(HWND main) : main_(main) {}

  HWND Control(const char* name) const {
    Search search{zq37::ControlId(name), nullptr};
    EnumChildWindows(main_, MatchId, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Fail(std::string("no control ") + name + " in the window");
    return search.found;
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

inline void Shot(const std::string& dir, const char* name) {
  std::printf("shot %s\n", name);
  std::fflush(stdout);
  const std::string done = dir + "\\" + name + ".done";
  for (int i = 0; i < 600; ++i) {
    if (GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    Sleep(100);
  }
  Fail(std::string("no screenshot ") + name + " within 60 s");
}

inline HWND WaitForWindow(const wchar_t* className, HWND owner, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    for (HWND w = FindWindowW(className, nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
      if (owner == nullptr || GetWindow(w, GW_OWNER) == owner) return w;
    }
    Sleep(100);
  }
  return nullptr;
}

inline bool WaitFor(int seconds, auto condition) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (condition()) return true;
    Sleep(100);
  }
  return false;
}

inline BOOL CALLBACK AddStaticText(HWND hwnd, LPARAM l) {
  wchar_t className[16] = L"";
  GetClassNameW(hwnd, className, 16);
  if (lstrcmpiW(className, L"Static") != 0) return TRUE;
  wchar_t text[4096] = L"";
  GetWindowTextW(hwnd, text, 4096);
  *reinterpret_cast<std::wstring*>(l) += text;
  return TRUE;
}

// The text of a message box (its static controls), as UTF-8.
inline std::string MessageBoxText(HWND box) {
  std::wstring text;
  EnumChildWindows(box, AddStaticText, reinterpret_cast<LPARAM>(&text));
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

// The text of a message box just found: on a busy machine the box can be
// found before its text is in it, so this waits for the text (10 s at most).
inline std::string BoxTextOnceShown(HWND box) {
  std::string text;
  WaitFor(10, [&] { return !(text = MessageBoxText(box)).empty(); });
  return text;
}


}  // namespace driver
