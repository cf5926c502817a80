// The guard of the window's one thread: the waits of an operation on the watch
// let the window handle clicks, so a second operation (or a disconnect) could
// start inside the first on the same port and buffers. Handlers that talk to
// the watch refuse to start while one runs.
#pragma once

#include <QTimer>

#include "app/zqtest_main.h"

namespace zq37 {

// While one lives, the window runs an operation on the watch.
class TForm1::DeviceOperation {
 public:
  explicit DeviceOperation(TForm1& form) : form_(form) { ++form_.deviceBusy_; }
  ~DeviceOperation() {
    if (form_.deviceBusy_ == 1) form_.DeviceOperationEnded();
    if (--form_.deviceBusy_ == 0 && form_.exitRequested_) {
      // The exit asked for meanwhile runs once the operation has returned.
      QTimer::singleShot(0, &form_, [f = &form_] { f->BitBtn_ExitClick(); });
    }
  }
  DeviceOperation(const DeviceOperation&) = delete;
  DeviceOperation& operator=(const DeviceOperation&) = delete;

 private:
  TForm1& form_;
};

}  // namespace zq37
