// The pseudo-terminal server on systems that have no pseudo-terminals
// (Windows): the simulated watch cannot be served as a serial port there, so
// Start fails and says what to do instead. The model itself builds and runs
// everywhere; tests drive it on a virtual clock.
#include "sim/pty_server.h"

namespace zq37::sim {

PtyWatchServer::PtyWatchServer(WatchConfig config) : model_(std::move(config)) {}

PtyWatchServer::~PtyWatchServer() { Stop(); }

uint64_t PtyWatchServer::NowUs() const { return 0; }

std::string PtyWatchServer::Fail(const std::string& what) {
  error_ = what;
  return {};
}

std::string PtyWatchServer::Start(const std::string&) {
  return Fail(
      "this system has no pseudo-terminals to serve a simulated watch on; run zq37-sim on "
      "Linux and give its port to this program (under wine: map it to a COM port)");
}

ServeEnd PtyWatchServer::Run() {
  if (error_.empty()) error_ = "not started";
  return ServeEnd::Failed;
}

bool PtyWatchServer::RunInBackground() { return false; }
void PtyWatchServer::RequestStop() {}
void PtyWatchServer::Stop() {}
void PtyWatchServer::CloseMaster() {}
void PtyWatchServer::RemoveLink() {}

std::vector<std::vector<uint8_t>> PtyWatchServer::Requests() const {
  std::lock_guard<std::mutex> lock(modelMutex_);
  return model_.Requests();
}

}  // namespace zq37::sim
