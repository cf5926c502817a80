#include "cli/stop_signals.h"

#include <csignal>

#include "link/transfer_stop.h"

namespace zq37::cli {

namespace {

volatile std::sig_atomic_t stoppingSignal = 0;

#ifdef SIGHUP
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int kSignals[] = {SIGINT, SIGTERM};  // Windows has no hang-up signal
#endif

StopCause CauseOf(int signalNumber) {
  switch (signalNumber) {
    case SIGINT:
      return StopCause::kInterrupt;
#ifdef SIGHUP
    case SIGHUP:
      return StopCause::kHangUp;
#endif
    default:
      return StopCause::kTerminate;
  }
}

// Only async-signal-safe work here: two lock-free stores, or the default
// action taken again.
extern "C" void OnStopSignal(int signalNumber) {
  if (!TransferRunning()) {
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    return;
  }
#ifdef _WIN32
  // The handler is reset before it is called: a second Ctrl-C must find it.
  std::signal(signalNumber, OnStopSignal);
#endif
  stoppingSignal = signalNumber;
  RequestTransferStop(CauseOf(signalNumber));
}

}  // namespace

#ifdef _WIN32
StopSignals::StopSignals() {
  for (int s : kSignals) std::signal(s, OnStopSignal);
}
StopSignals::~StopSignals() {
  for (int s : kSignals) std::signal(s, SIG_DFL);
}
#else
StopSignals::StopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  // No SA_RESTART: a question waiting at the terminal gives up (as No), and
  // the waits on the port look at the clock again.
  action.sa_flags = 0;
  for (int s : kSignals) sigaction(s, &action, nullptr);
}
StopSignals::~StopSignals() {
  for (int s : kSignals) std::signal(s, SIG_DFL);
}
#endif

int StopSignals::ExitStatus() { return stoppingSignal == 0 ? 0 : 128 + stoppingSignal; }

}  // namespace zq37::cli
