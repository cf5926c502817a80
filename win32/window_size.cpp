// The Win32 window's size: it grows beyond its designed size (its smallest),
// can be maximised, and keeps its size in the settings store as "WIDTH" and
// "HEIGHT" when it was changed. Kept sizes are client areas in pixels at 96
// dpi, as the designed 646 x 576 is, so that a size kept at one screen
// resolution means the same room at another; at start a kept size is made
// to fit the screen's work area.
#include <algorithm>
#include <optional>

#include "device/port_settings.h"
#include "win32/main_window.h"

namespace zq37 {

SIZE FramedSize(int clientWidth, int clientHeight) {
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRect(&frame, kMainWindowStyle, FALSE);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

int MainWindow::DesignedClientWidth() const { return MulDiv(kFormClientWidth, dpi_, 96); }
int MainWindow::DesignedClientHeight() const { return MulDiv(kFormClientHeight, dpi_, 96); }

SIZE MainWindow::ClientSizeAtStart() const {
  SIZE client{DesignedClientWidth(), DesignedClientHeight()};
  const std::optional<WindowSize> kept = LoadWindowSize(settings_);
  if (!kept) return client;
  // The largest client area whose frame fits the work area.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const SIZE frame = FramedSize(0, 0);
  const int roomWidth = (work.right - work.left) - frame.cx;
  const int roomHeight = (work.bottom - work.top) - frame.cy;
  client.cx = std::max<int>(client.cx, std::min(MulDiv(kept->width, dpi_, 96), roomWidth));
  client.cy = std::max<int>(client.cy, std::min(MulDiv(kept->height, dpi_, 96), roomHeight));
  return client;
}

SIZE MainWindow::KeptSize() const {
  // A maximised (or minimised) window keeps the size it returns to.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(hwnd_, &placement);
  const RECT& normal = placement.rcNormalPosition;
  const SIZE frame = FramedSize(0, 0);
  const int width = (normal.right - normal.left) - frame.cx;
  const int height = (normal.bottom - normal.top) - frame.cy;
  return SIZE{MulDiv(width, 96, dpi_), MulDiv(height, 96, dpi_)};
}

void MainWindow::LayOutForClientSize() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  form_->Grow(std::max<int>(0, client.right - DesignedClientWidth()),
              std::max<int>(0, client.bottom - DesignedClientHeight()));
}

void MainWindow::SaveWindowSizeIfChanged() {
  const SIZE now = KeptSize();
  if (now.cx == sizeAtStart_.cx && now.cy == sizeAtStart_.cy) return;
  SaveWindowSize(settings_, WindowSize{now.cx, now.cy});
}

}  // namespace zq37
