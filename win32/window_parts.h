// Pieces the Win32 windows of their own (Speeds, Sessions) are made of: a
// child control in the window's font, and the system's save dialog.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace zq37 {

// A visible child control of class `cls` with the UTF-8 text and command id.
HWND Child(HWND parent, const wchar_t* cls, const std::string& text, DWORD style, int id,
           HFONT font);

// The file the user chose to save a CSV file as ("" when cancelled), with
// `suggested` as the name offered.
std::string ChooseCsvFile(HWND owner, const wchar_t* title, const std::wstring& suggested);

}  // namespace zq37
