// Reading another program's list view (and its header): the messages that
// fill a structure or a text need a buffer in that program's memory, so one
// is borrowed there for each call and its contents copied back.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>

namespace zq37::test {

class RemoteListView {
 public:
  explicit RemoteListView(HWND list);
  ~RemoteListView();
  RemoteListView(const RemoteListView&) = delete;
  RemoteListView& operator=(const RemoteListView&) = delete;

  int Rows() const;
  int Columns() const;
  // A cell's text, as UTF-8.
  std::string Cell(int row, int column) const;
  std::string Heading(int column) const;
  int ColumnWidth(int column) const {
    return static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, column, 0));
  }
  // A cell's place in the list view's client area.
  RECT CellRect(int row, int column) const;
  // A heading's place in the header's client area.
  RECT HeadingRect(int column) const;
  // How wide the text is in the list view's font.
  int TextWidth(const std::string& utf8) const;
  // The width of a column's widest text: its heading or one of its cells.
  int WidestText(int column) const;
  HWND Header() const;
  HWND Handle() const { return list_; }

 private:
  // Copies `size` bytes there, sends the message with the borrowed block's
  // address as lParam, and copies the block back.
  LRESULT Send(UINT message, WPARAM w, void* block, size_t size) const;

  HWND list_;
  HANDLE process_ = nullptr;
  void* remote_ = nullptr;
};

}  // namespace zq37::test
