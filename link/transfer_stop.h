// Ending a transfer from outside it: the window's Cancel, or a signal that
// reaches the command line (Ctrl-C, kill, a closed terminal).
//
// A transfer from the watch (the log, the ZQ19 track memory) holds a
// TransferStopScope while it runs and looks at TransferStopRequested()
// between two blocks, where nothing is half asked or half received. It then
// ends as a failed transfer does: what arrived is kept as "<name>.partial",
// and no erase follows.
//
// A connect holds one too, and a StopCutsWaits besides: it keeps nothing of
// what it reads and closes the port when stopped, so an answer it leaves
// unread does no harm, and a watch that stalls or answers slowly must not
// keep the user waiting for the rest of a wait.
//
// The request is one lock-free word, so a signal handler may set it.
#pragma once

#include <string>

namespace zq37 {

enum class StopCause : int {
  kNone = 0,
  kCancel,     // the window's Cancel (or Esc, or closing the window)
  kInterrupt,  // SIGINT: Ctrl-C
  kTerminate,  // SIGTERM: kill
  kHangUp,     // SIGHUP: the terminal went away
};

// Safe to call from a signal handler.
void RequestTransferStop(StopCause cause);
StopCause TransferStopRequested();
// True while a TransferStopScope lives. Safe to call from a signal handler.
bool TransferRunning();

// Marks a running transfer. The outermost one starts with no request: a
// Cancel meant for an earlier transfer does not stop the next one.
class TransferStopScope {
 public:
  TransferStopScope();
  ~TransferStopScope();
  TransferStopScope(const TransferStopScope&) = delete;
  TransferStopScope& operator=(const TransferStopScope&) = delete;
};

// While one lives, a stop asked for also cuts short the wait for an answer,
// the settle before a request and a pause between two requests
// (link/frame_io.h, link/late_answers.h, SleepPumping), not only the job
// between its steps. Only for a job that closes the port once stopped.
class StopCutsWaits {
 public:
  StopCutsWaits();
  ~StopCutsWaits();
  StopCutsWaits(const StopCutsWaits&) = delete;
  StopCutsWaits& operator=(const StopCutsWaits&) = delete;
};
// True when a stop was asked for and the running job lets it cut its waits.
bool WaitCutByStop();

// The memo line that says why a transfer ended early: "Download cancelled."
// or "Download stopped by Ctrl-C (SIGINT)." and the like. `what` names the
// job ("Download", "Track download", "Connect").
std::string TransferStopLine(const std::string& what, StopCause cause);

}  // namespace zq37
