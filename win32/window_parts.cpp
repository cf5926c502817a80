/*
 * Makes the parts the Win32 windows share: visible child controls created with a font and command
 * id from UTF-8 text, and the system save dialog for CSV files, which returns a UTF-8 path.
 */
#include "win32/window_parts.h"

// After windows.h, whose types it uses.
#include <commdlg.h>

#include <cwchar>

#include "link/win32_text.h"

namespace zq37 {

HWND Child(HWND parent, const wchar_t* cls, const std::string& text, DWORD style, int id,
           HFONT font) {
  // The 10 x 10 size at the origin is only a placeholder until the parent lays the control out.
  HWND child = CreateWindowExW(0, cls, Utf16FromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                               0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  // FALSE sets the font without redrawing the control now.
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

std::string ChooseCsvFile(HWND owner, const wchar_t* title, const std::wstring& suggested) {
  std::wstring file = suggested;
  // The buffer is 32768 wide characters, padded with zeros and starting with the suggested name,
  // so the dialog can write a long path into it.
  file.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"CSV files (*.csv)\0*.csv\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = L"csv";
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Returns "" on cancel or on failure.
  if (!GetSaveFileNameW(&dialog)) return "";
  // Drops the zero padding after the chosen path.
  file.resize(std::wcslen(file.c_str()));
  return Utf8FromUtf16(file);
}

}  // namespace zq37
