#include "cli/watch_session.h"

#include "link/com_port.h"
#include "link/platform.h"
#include "link/posix_serial_channel.h"

namespace zq37::cli {

namespace {
// The link always runs at 460800 bps, no parity, 8 data bits, 1 stop bit.
constexpr const char* kLinkSettings = "460800,N,8,1";
}  // namespace

WatchSession::WatchSession(Ui& ui, std::string portPath, bool simulate)
    : ui_(ui), portPath_(std::move(portPath)), simulate_(simulate) {}

WatchSession::~WatchSession() {
  if (activePort != nullptr) {
    CloseComPort(activePort);
    activePort = nullptr;
  }
  if (simulatedWatch_) simulatedWatch_->Stop();
  UseDefaultPlatform();
}

bool WatchSession::Open() {
  platform = Platform{&ui_, &clock_, &OpenPosixSerialChannel};
  if (simulate_) {
    simulatedWatch_ = std::make_unique<sim::PtyWatchServer>(sim::WatchConfig{});
    portPath_ = simulatedWatch_->Start();
    if (portPath_.empty() || !simulatedWatch_->RunInBackground()) {
      error_ = "Cannot start the simulated watch: " + simulatedWatch_->Error();
      return false;
    }
  }
  std::string why;
  activePort = OpenComPort(portPath_, kLinkSettings, &comPortStorage, kRingCapacity,
                           kChunkCapacity, &why);
  if (activePort == nullptr) {
    error_ = why.empty() ? "Cannot open " + portPath_ + "." : why;
    return false;
  }
  return true;
}

}  // namespace zq37::cli
