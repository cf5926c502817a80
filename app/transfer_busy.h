// What the window shows while a transfer runs (a log download, a track
// download, a log erase): a line saying what runs, a "Cancel" button (Esc
// works it), and every other control that would start work on the watch
// disabled, its tooltip saying why it waits. The window keeps repainting and
// the point table keeps filling; only a second operation on the watch is kept
// out, as the guard (DeviceOperation) already decides.
#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "app/zqtest_main.h"
#include "link/transfer_stop.h"

namespace zq37 {

// While one lives, the window shows the transfer as running.
class TForm1::TransferBusy {
 public:
  TransferBusy(TForm1& form, TransferKind kind);
  ~TransferBusy();
  TransferBusy(const TransferBusy&) = delete;
  TransferBusy& operator=(const TransferBusy&) = delete;

 private:
  struct Held {
    QPointer<QWidget> widget;
    bool enabled;
    QString toolTip;
  };

  TForm1& form_;
  bool outermost_;
  std::vector<Held> held_;
  // From the first moment the window shows the transfer: a Cancel while a
  // track erase runs still stops the download that follows it.
  TransferStopScope stopScope_;
};

}  // namespace zq37
