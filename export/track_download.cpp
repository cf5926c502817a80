/*
 * Downloads the track memory block by block into a SafeFile written beside the image. The file is
 * committed under the image's name only when all 65536 bytes arrived. A Transfer holds the
 * progress, the block reader and why it ended. DownloadTrackImage opens the file, runs the
 * transfer, settles the file (commit or keep the partial bytes), then reports in the memo. It
 * returns an outcome that tells done, stopped, failed and create-failed apart.
 */
#include "export/track_download.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "export/track_memory.h"
#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "link/safe_file.h"
#include "link/transfer_stop.h"
#include "link/utf8_path.h"
#include "logdata/download_summary.h"
#include "logdata/memory_block.h"

namespace zq37 {

namespace {

struct Transfer {
  uint32_t done = 0;
  // Holds the retry count and the wait count for each block, and counts the timeouts reported in
  // the summary.
  MemoryBlockReader reader{kTrkBlockAttempts, kTrkBlockWaitCount};
  std::string stopReason;  // a memo line saying why, beyond the usual failure lines
  StopCause stoppedBy = StopCause::kNone;  // a Cancel or a signal ended it

  void Run(SafeFile& file) {
    Ui& ui = *platform.ui;
    // A stop is checked before each block, so a Cancel takes effect only between blocks. The
    // length clips to what is left: 65536 bytes give 16 reads of 4096.
    while (done < kTrkImageSize) {
      stoppedBy = TransferStopRequested();
      if (stoppedBy != StopCause::kNone) return;
      const uint32_t length = std::min(kTrkImageSize - done, kTrkBlockSize);
      if (reader.Read(done, static_cast<uint16_t>(length), done) != BlockRead::kBlock) {
        // A stop asked for during the block's wait ends the transfer as
        // stopped; a watch that went away is said by the caller.
        stoppedBy = TransferStopRequested();
        // stopReason is left empty when the watch went away, so the caller says that once with its
        // own line.
        if (stoppedBy == StopCause::kNone && !WatchGone()) stopReason = reader.stopReason();
        return;
      }
      if (!file.Write(reader.block(), reader.blockLength())) {
        stopReason = "Writing " + file.targetPath() + " failed: " +
                     FileErrorReason(file.errorNumber(), file.targetPath()) + ".";
        return;
      }
      // Advances by what the reader returned, so the gauge and the final byte count follow the
      // bytes actually written.
      done += reader.blockLength();
      ui.SetGaugePosition(done);
    }
  }
};

// Where what arrived is, once the image could not take its name.
std::string KeptPartLine(const SafeFile::KeptPart& kept, const std::string& name, bool existed) {
  // existed was taken before the download began, so the line tells the user an older image of that
  // name is still there.
  const std::string leftAlone = existed ? " " + name + " is left as it was." : "";
  if (!kept.error.empty()) return "What arrived could not be kept: " + kept.error + "." + leftAlone;
  if (kept.path.empty()) return "No track data arrived; no file is kept." + leftAlone;
  return kept.path + " keeps " + std::to_string(kept.bytes) + " of the " +
         std::to_string(kTrkImageSize) + " bytes of the track memory." + leftAlone;
}

}  // namespace

TrkDownloadResult DownloadTrackImage(const std::string& imagePath) {
  TransferStopScope stopScope;
  Ui& ui = *platform.ui;
  TrkDownloadResult result;
  if (activePort == nullptr) {
    ui.ShowMessage("Com Port Error!");
    return result;
  }
  std::error_code error;
  // Taken before SafeFile opens anything, so it reflects what was there before this download.
  const bool existed = std::filesystem::exists(PathFromUtf8(imagePath), error);
  const std::string why = WhyFileCannotBeMade(imagePath);
  SafeFile file(imagePath);
  if (!why.empty() || !file.Open()) {
    ui.ShowMessage("Create file " + imagePath + " failed: " +
                   (why.empty() ? FileErrorReason(file.errorNumber(), imagePath) : why) + ".");
    result.outcome = TrkDownloadOutcome::kCreateFailed;
    return result;
  }
  ResetReceive(activePort);
  ui.AppendMemoLine(".........");
  ResetLinkStats();
  ui.SetBusyCursor(true);
  Clock& clock = *platform.clock;
  const uint64_t startMs = clock.NowMs();
  ResetReceive(activePort);
  ui.AppendMemoLine("Start downloading(" + std::to_string(kTrkImageSize) + " bytes)...");
  ui.SetGaugeMax(kTrkImageSize);
  ui.SetGaugePosition(0);
  ui.SetGaugeTag(0);

  Transfer transfer;
  transfer.Run(file);
  bool saved = false;
  // Commit runs only for a whole image. A short transfer never replaces an older file.
  if (transfer.done == kTrkImageSize) {
    saved = file.Commit();
    if (!saved) {
      transfer.stopReason = "Saving " + imagePath + " failed: " +
                            FileErrorReason(file.errorNumber(), imagePath) + ".";
    }
  }
  // Settled before anything is said: a closed terminal may end the program
  // at its next line.
  SafeFile::KeptPart kept;
  // A saved file keeps nothing, so kept stays empty and KeptPartLine is not reached.
  if (!saved) kept = file.KeepPartial();
  // The elapsed time is cut to 32 bits, which covers about 49 days of milliseconds.
  const uint32_t elapsedMs = static_cast<uint32_t>(clock.NowMs() - startMs);
  result.bytesReceived = transfer.done;
  result.summary = FormatDownloadSummary(transfer.done, elapsedMs, transfer.reader.timeouts());
  ui.AppendMemoLine(result.summary);
  ui.SetGaugeTag(1);
  ui.SetBusyCursor(false);
  if (saved) {
    result.outcome = TrkDownloadOutcome::kDone;
    ui.AppendMemoLine("Tracks downloaded successfully (" + imagePath + ").");
    return result;
  }
  const bool stopped = transfer.stoppedBy != StopCause::kNone;
  // A stop, from a Cancel or a signal, is told apart from a failure. Only a failure gets the
  // failure lines and the message box.
  result.outcome = stopped ? TrkDownloadOutcome::kStopped : TrkDownloadOutcome::kFailed;
  result.partialFile = kept.path;
  if (stopped) {
    ui.AppendMemoLine(TransferStopLine("Track download", transfer.stoppedBy));
  } else {
    if (WatchGone()) SayWatchGoneOnce();
    if (!transfer.stopReason.empty()) ui.AppendMemoLine(transfer.stopReason);
    ui.AppendMemoLine("Failed to download TRK data!");
  }
  ui.AppendMemoLine(KeptPartLine(kept, imagePath, existed));
  if (!stopped) ui.ShowMessage("ZQ19 TRK Download failed!");
  return result;
}

}  // namespace zq37
