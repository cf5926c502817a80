// What a window says while a transfer runs (a log download, a track
// download, a log erase, a connect reading the watch): the line beside
// Cancel, why the other controls wait, and Cancel's hint. Both windows show
// these texts.
#pragma once

#include <string>

namespace zq37 {

enum class TransferKind { kNone, kLogDownload, kTrackDownload, kLogClear, kConnect };

// "Downloading the log..."
std::string TransferCaption(TransferKind kind);
// "the log download is running; Cancel (Esc) stops it."
std::string WhyWaitingText(TransferKind kind);
// A download stops between two blocks and a connect at once; the watch's
// erase cannot be stopped.
bool TransferStoppable(TransferKind kind);
// Cancel's hint while the transfer runs.
std::string CancelHint(TransferKind kind);
// The line beside Cancel once it was pressed: "Stopping after this block..."
std::string StoppingCaption(TransferKind kind);
// Closing the window asks first (kStopDownloadQuestion) when that stops a
// download; a connect is stopped without a question, nothing is lost.
bool ClosingAsksToStop(TransferKind kind);

inline constexpr const char* kStopDownloadQuestion =
    "A download is running. Stop it, keep what arrived and close?";

}  // namespace zq37
