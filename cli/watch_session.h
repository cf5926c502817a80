// The watch of one zq37 command: the port named by --port, a simulated watch
// that the command starts on a pseudo-terminal of its own (--simulate), or
// the port of the last good connection, kept in the settings the window
// shares. Start installs the command's Ui, the steady clock and the POSIX
// channel as the program's platform; Connect runs the window's connection
// (PC-link mode, sync, identity, settings, GPS version) and Disconnect ends
// it. A connection that passed the sync is remembered for the next command.
#pragma once

#include <memory>
#include <string>

#include "device/connection.h"
#include "link/clock.h"
#include "link/com_port.h"
#include "link/ui.h"
#include "sim/pty_server.h"

namespace zq37::cli {

class WatchSession {
 public:
  WatchSession(Ui& ui, std::string portPath, bool simulate);
  ~WatchSession();
  WatchSession(const WatchSession&) = delete;
  WatchSession& operator=(const WatchSession&) = delete;

  // Finds the port and sets up the platform; false (with Error() saying why)
  // when there is no port to use.
  bool Start();
  // True when the watch is connected; the failure has been reported. Starts
  // the session first when that has not been done, so that a command can
  // check its arguments before anything happens.
  bool Connect();
  void Disconnect();

  // True when the watch went away during the command (unplugged, or a
  // simulated watch that quit); the command then failed, and the disconnect
  // tells the user.
  bool WatchWentAway() const { return wentAway_ || WatchGone(); }

  const std::string& Error() const { return error_; }
  const std::string& PortPath() const { return portPath_; }
  // The log file the connection proposed (in the current directory); empty
  // before a connection.
  const std::string& ProposedFileName() const { return proposedFileName_; }

 private:
  Ui& ui_;
  std::string portPath_;
  bool simulate_;
  bool wentAway_ = false;
  bool started_ = false;
  std::string error_;
  std::string proposedFileName_;
  SteadyClock clock_;
  std::unique_ptr<sim::PtyWatchServer> simulatedWatch_;
};

}  // namespace zq37::cli
