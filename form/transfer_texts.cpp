/*
 * Maps each transfer kind to the texts a window shows while it runs and to its stop rules.
 * Downloads ask before the window closes. Downloads and the connect can be cancelled, but the log
 * erase cannot. The texts build on those two predicates.
 */
#include "form/transfer_texts.h"

namespace zq37 {

namespace {

std::string Running(TransferKind kind) {
  switch (kind) {
    case TransferKind::kLogDownload:
      return "the log download is running";
    case TransferKind::kTrackDownload:
      return "the track download is running";
    case TransferKind::kLogClear:
      return "the watch is erasing its log";
    case TransferKind::kConnect:
      return "the connect is reading the watch";
    case TransferKind::kNone:
      break;
  }
  // kNone, and any value the switch does not list, gets this generic wording.
  return "the watch is busy with another operation";
}

}  // namespace

std::string TransferCaption(TransferKind kind) {
  switch (kind) {
    case TransferKind::kLogDownload:
      return "Downloading the log...";
    case TransferKind::kTrackDownload:
      return "Downloading the tracks...";
    case TransferKind::kLogClear:
      return "Erasing the log...";
    case TransferKind::kConnect:
      return "Connecting to the watch...";
    case TransferKind::kNone:
      break;
  }
  // kNone gets an empty caption.
  return {};
}

bool ClosingAsksToStop(TransferKind kind) {
  return kind == TransferKind::kLogDownload || kind == TransferKind::kTrackDownload;
}

bool TransferStoppable(TransferKind kind) {
  return ClosingAsksToStop(kind) || kind == TransferKind::kConnect;
}

std::string WhyWaitingText(TransferKind kind) {
  std::string why = Running(kind);
  // For kLogClear, the result is just "the watch is erasing its log.", with no Cancel clause.
  if (TransferStoppable(kind)) why += "; Cancel (Esc) stops it";
  return why + ".";
}

std::string CancelHint(TransferKind kind) {
  if (kind == TransferKind::kConnect) return "Stops connecting and lets the watch go (Esc)";
  return TransferStoppable(kind) ? "Stops after the block on its way and keeps what arrived (Esc)"
                                 : "The watch erases by itself: the erase cannot be stopped";
}

std::string StoppingCaption(TransferKind kind) {
  // Every kind other than kConnect gets the per-block wording.
  return kind == TransferKind::kConnect ? "Stopping the connect..."
                                        : "Stopping after this block...";
}

}  // namespace zq37
