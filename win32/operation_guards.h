// The guards of the window's one thread (the Win32 window's side of what
// the Qt window does the same way): the waits of an operation on the watch
// let the window handle clicks, so a second operation (or a disconnect)
// could start inside the first on the same port and buffers.
#pragma once

#include <string>
#include <vector>

#include "link/transfer_stop.h"
#include "win32/main_window.h"

namespace zq37 {

// While one lives, the window runs an operation on the watch.
class MainWindow::DeviceOperation {
 public:
  explicit DeviceOperation(MainWindow& window) : window_(window) {
    if (window_.deviceBusy_++ == 0) window_.boxesAtOperationStart_ = window_.boxesShown_;
  }
  ~DeviceOperation() {
    if (window_.deviceBusy_ == 1) window_.DeviceOperationEnded();
    if (--window_.deviceBusy_ == 0 && window_.exitRequested_) {
      // The exit asked for meanwhile runs once the operation has returned.
      PostMessageW(window_.hwnd_, WM_CLOSE, 0, 0);
    }
  }
  DeviceOperation(const DeviceOperation&) = delete;
  DeviceOperation& operator=(const DeviceOperation&) = delete;

 private:
  MainWindow& window_;
};

// While one lives, the window shows a transfer as running: a line saying
// what runs, "Cancel" (Esc works it), and every other control that would
// start work on the watch disabled, its hint saying why it waits.
class MainWindow::TransferBusy {
 public:
  TransferBusy(MainWindow& window, TransferKind kind);
  ~TransferBusy();
  TransferBusy(const TransferBusy&) = delete;
  TransferBusy& operator=(const TransferBusy&) = delete;

 private:
  struct Held {
    std::string name;
    bool enabled;
    std::string hint;
  };
  MainWindow& window_;
  bool outermost_;
  std::vector<Held> held_;
  TransferStopScope stopScope_;
};

}  // namespace zq37
