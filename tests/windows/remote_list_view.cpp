/*
 * Reads a list view and its header that live in another process. Messages whose lParam points at a
 * structure or text must point into that process's memory, so the constructor opens the owning
 * process and commits one block of kBlockSize bytes there. Send copies a local buffer of the same
 * layout into that block, sends the message, and copies the block back. Cell and Heading put their
 * structure at the block's start and their text at kTextOffset. The destructor frees the block
 * before closing the process handle.
 */
#include "tests/windows/remote_list_view.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zq37::test {

namespace {

// Room for a structure and the text it points to.
constexpr size_t kBlockSize = 8192;
// The structure sits at the block's start and its text this far in, so the pointer stored in the
// structure and the local read at block + kTextOffset refer to the same bytes.
constexpr size_t kTextOffset = 1024;
// On Windows, wchar_t is 2 bytes, so (8192 − 1024) / 2 = 3584 characters of text room.
constexpr int kTextChars = static_cast<int>((kBlockSize - kTextOffset) / sizeof(wchar_t));

std::string Utf8(const wchar_t* text) {
  // With length -1 the count includes the terminating null, so n − 1 is the text's byte length; a
  // failed conversion returns 0 and gives an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace

RemoteListView::RemoteListView(HWND list) : list_(list) {
  DWORD id = 0;
  GetWindowThreadProcessId(list, &id);
  // If opening fails, process_ and remote_ stay null and every Send returns 0 without touching the
  // buffer.
  process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
  if (process_ != nullptr) {
    remote_ = VirtualAllocEx(process_, nullptr, kBlockSize, MEM_COMMIT, PAGE_READWRITE);
  }
}

RemoteListView::~RemoteListView() {
  // Size 0 with MEM_RELEASE releases the whole region, and it must be released before the handle
  // it goes through is closed.
  if (remote_ != nullptr) VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
  if (process_ != nullptr) CloseHandle(process_);
}

HWND RemoteListView::Header() const {
  return reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
}

int RemoteListView::Rows() const {
  return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
}

int RemoteListView::Columns() const {
  return static_cast<int>(SendMessageW(Header(), HDM_GETITEMCOUNT, 0, 0));
}

LRESULT RemoteListView::Send(UINT message, WPARAM w, void* block, size_t size) const {
  // With no remote block, the caller's zeroed buffer stays as it was, so Cell and Heading read
  // empty text.
  if (remote_ == nullptr) return 0;
  WriteProcessMemory(process_, remote_, block, size, nullptr);
  // Messages from HDM_FIRST through HDM_FIRST + 0xFF are header messages and go to the header; all
  // others go to the list.
  const LRESULT result =
      SendMessageW(message >= HDM_FIRST && message < HDM_FIRST + 0x100 ? Header() : list_, message,
                   w, reinterpret_cast<LPARAM>(remote_));
  ReadProcessMemory(process_, remote_, block, size, nullptr);
  return result;
}

std::string RemoteListView::Cell(int row, int column) const {
  unsigned char block[kBlockSize] = {};
  auto* item = reinterpret_cast<LVITEMW*>(block);
  item->iSubItem = column;
  item->cchTextMax = kTextChars;
  // This address is valid only in the other process.
  item->pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote_) + kTextOffset);
  Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), block, sizeof block);
  return Utf8(reinterpret_cast<wchar_t*>(block + kTextOffset));
}

std::string RemoteListView::Heading(int column) const {
  unsigned char block[kBlockSize] = {};
  auto* item = reinterpret_cast<HDITEMW*>(block);
  item->mask = HDI_TEXT;
  item->cchTextMax = kTextChars;
  item->pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote_) + kTextOffset);
  Send(HDM_GETITEMW, static_cast<WPARAM>(column), block, sizeof block);
  return Utf8(reinterpret_cast<wchar_t*>(block + kTextOffset));
}

RECT RemoteListView::CellRect(int row, int column) const {
  // For LVM_GETSUBITEMRECT, the rect carries its input (left: the LVIR_ flag, top: the subitem)
  // and the control overwrites it with the result.
  RECT rect{LVIR_LABEL, column, 0, 0};
  Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), &rect, sizeof rect);
  return rect;
}

RECT RemoteListView::HeadingRect(int column) const {
  RECT rect{};
  Send(HDM_GETITEMRECT, static_cast<WPARAM>(column), &rect, sizeof rect);
  return rect;
}

int RemoteListView::TextWidth(const std::string& utf8) const {
  unsigned char block[kBlockSize] = {};
  // The text goes at the block's start, because LVM_GETSTRINGWIDTHW takes a pointer to the string
  // itself.
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, reinterpret_cast<wchar_t*>(block), kTextChars);
  return static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, block, sizeof block));
}

int RemoteListView::WidestText(int column) const {
  int widest = TextWidth(Heading(column));
  // Each row costs two cross-process round trips, and Rows() is asked again on every pass.
  for (int row = 0; row < Rows(); ++row) widest = std::max(widest, TextWidth(Cell(row, column)));
  return widest;
}

}  // namespace zq37::test
