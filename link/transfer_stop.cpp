/*
 * Keeps one process-wide stop request, set by the window's Cancel or by a signal handler and
 * polled by running jobs. Beside it are two counters of live TransferStopScope and StopCutsWaits
 * objects. Scopes nest, so the request is cleared only when the count of running transfers rises
 * from zero.
 */
#include "link/transfer_stop.h"

#include <atomic>

namespace zq37 {

namespace {

static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch a lock-free atomic");

std::atomic<int> stopCause{0};
std::atomic<int> transfersRunning{0};
std::atomic<int> waitCutters{0};

}  // namespace

void RequestTransferStop(StopCause cause) {
  stopCause.store(static_cast<int>(cause), std::memory_order_relaxed);
}

StopCause TransferStopRequested() {
  return static_cast<StopCause>(stopCause.load(std::memory_order_relaxed));
}

bool TransferRunning() { return transfersRunning.load(std::memory_order_relaxed) > 0; }

TransferStopScope::TransferStopScope() {
  // fetch_add returns the count before the increment, so only the outermost scope clears a request
  // left over from an earlier job; nested scopes keep it.
  if (transfersRunning.fetch_add(1) == 0) stopCause.store(0);
}

TransferStopScope::~TransferStopScope() { transfersRunning.fetch_sub(1); }

StopCutsWaits::StopCutsWaits() { waitCutters.fetch_add(1); }

StopCutsWaits::~StopCutsWaits() { waitCutters.fetch_sub(1); }

bool WaitCutByStop() {
  // Both must hold: with no StopCutsWaits alive, a stop still ends the job, but only between its
  // steps.
  return waitCutters.load(std::memory_order_relaxed) > 0 &&
         TransferStopRequested() != StopCause::kNone;
}

// kNone gives an empty string, since the transfer did not end early.
std::string TransferStopLine(const std::string& what, StopCause cause) {
  switch (cause) {
    case StopCause::kNone:
      break;
    case StopCause::kCancel:
      return what + " cancelled.";
    case StopCause::kInterrupt:
      return what + " stopped by Ctrl-C (SIGINT).";
    case StopCause::kTerminate:
      return what + " stopped by SIGTERM.";
    case StopCause::kHangUp:
      return what + " stopped: the terminal closed (SIGHUP).";
  }
  return {};
}

}  // namespace zq37
