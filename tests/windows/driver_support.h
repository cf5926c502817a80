// What a program that drives one of our windows under wine needs: failing
// with one line, waiting for a condition or a window, finding a control by
// the name of the form's description, reading a message box, and asking the
// test script for a screenshot.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "win32/control_ids.h"

namespace zq37::test {

inline std::wstring Wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

inline std::string Narrow(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::printf("FAILED: %s\n", what.c_str());
  std::fflush(stdout);
  std::exit(1);
}

template <class Condition>
bool WaitFor(int seconds, Condition condition) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (condition()) return true;
    Sleep(100);
  }
  return false;
}

// A window of the class owned by `owner` (any owner: null).
inline HWND WaitForWindow(const wchar_t* className, HWND owner, int seconds) {
  HWND found = nullptr;
  WaitFor(seconds, [&] {
    for (HWND w = FindWindowW(className, nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
      if (owner == nullptr || GetWindow(w, GW_OWNER) == owner) {
        found = w;
        return true;
      }
    }
    return false;
  });
  return found;
}

// The control of `main` that the form's description names, or null while
// it is not made yet (a window's controls are made after the window).
inline HWND FindControl(HWND main, const char* name) {
  struct Search {
    int id;
    HWND found;
  } search{zq37::ControlId(name), nullptr};
  EnumChildWindows(
      main,
      [](HWND hwnd, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        if (GetDlgCtrlID(hwnd) != s->id) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A window's text through its messages: GetWindowText would give another
// program's edit field's caption, not what it holds.
inline std::string WindowText(HWND hwnd) {
  const LRESULT n = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(wcslen(text.c_str()));
  return Narrow(text);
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

// The text of a message box just found: on a busy machine the box can be
// found before its text is in it, so this waits for the text (10 s at most).
inline std::string BoxTextOnceShown(HWND box) {
  std::wstring text;
  WaitFor(10, [&] {
    text.clear();
    EnumChildWindows(box, AddStaticText, reinterpret_cast<LPARAM>(&text));
    return !text.empty();
  });
  return Narrow(text);
}

// Prints "shot NAME X Y WIDTH HEIGHT" (the window's place on the screen)
// and waits for SHOT_DIR\NAME.done: the test script takes the picture.
inline void Shot(const std::string& dir, const char* name, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  std::printf("shot %s %ld %ld %ld %ld\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
  std::fflush(stdout);
  const std::wstring done = Wide(dir + "\\" + name + ".done");
  if (!WaitFor(60, [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
    Fail(std::string("no screenshot ") + name + " within 60 s");
  }
}

}  // namespace zq37::test
