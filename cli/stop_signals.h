// Ctrl-C (SIGINT), kill (SIGTERM) and a closed terminal (SIGHUP) while a zq37
// command runs.
//
// During a transfer from the watch the signal asks the transfer to stop at
// its next safe point, between two blocks: what arrived is kept as
// "<name>.partial" and named, the watch is let go as after any command, and
// the program ends with 128 + the signal's number (130, 143, 129). During the
// connect a command starts with, it stops the connect at once and lets the
// watch go, with the same status. Otherwise nothing is half written, and the
// signal ends the program at once, as it would by default.
#pragma once

namespace zq37::cli {

class StopSignals {
 public:
  StopSignals();   // takes the three signals
  ~StopSignals();  // gives them back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // 128 + the number of the signal that stopped a transfer; 0 when none did.
  static int ExitStatus();
};

}  // namespace zq37::cli
