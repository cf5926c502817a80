// The serial port of one zq37 command: the watch at --port PATH, or a
// simulated watch that the command starts on a pseudo-terminal of its own
// (--simulate). Opening installs the command's Ui, the steady clock and the
// POSIX channel as the program's platform and publishes the port as
// activePort; the destructor closes it again.
#pragma once

#include <memory>
#include <string>

#include "link/clock.h"
#include "link/ui.h"
#include "sim/pty_server.h"

namespace zq37::cli {

class WatchSession {
 public:
  WatchSession(Ui& ui, std::string portPath, bool simulate);
  ~WatchSession();
  WatchSession(const WatchSession&) = delete;
  WatchSession& operator=(const WatchSession&) = delete;

  // Opens the port; false (with Error() saying why) when it cannot be opened.
  bool Open();
  const std::string& Error() const { return error_; }
  const std::string& PortPath() const { return portPath_; }

 private:
  Ui& ui_;
  std::string portPath_;
  bool simulate_;
  std::string error_;
  SteadyClock clock_;
  std::unique_ptr<sim::PtyWatchServer> simulatedWatch_;
};

}  // namespace zq37::cli
