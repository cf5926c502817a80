#include "export/track_download.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "export/track_memory.h"
#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "link/safe_file.h"
#include "logdata/download_summary.h"
#include "logdata/memory_block.h"

namespace zq37 {

namespace {

struct Transfer {
  uint32_t done = 0;
  MemoryBlockReader reader{kTrkBlockAttempts, kTrkBlockWaitCount};
  std::string stopReason;  // a memo line saying why, beyond the usual failure lines

  void Run(SafeFile& file) {
    Ui& ui = *platform.ui;
    while (done < kTrkImageSize) {
      const uint32_t length = std::min(kTrkImageSize - done, kTrkBlockSize);
      if (reader.Read(done, static_cast<uint16_t>(length), done) != BlockRead::kBlock) {
        stopReason = reader.stopReason();
        return;
      }
      if (!file.Write(reader.block(), reader.blockLength())) {
        stopReason = "Writing the file failed: " + file.error();
        return;
      }
      done += reader.blockLength();
      ui.SetGaugePosition(done);
    }
  }
};

}  // namespace

TrkDownloadResult DownloadTrackImage(const std::string& imagePath) {
  Ui& ui = *platform.ui;
  TrkDownloadResult result;
  if (activePort == nullptr) {
    ui.ShowMessage("Com Port Error!");
    return result;
  }
  std::error_code error;
  const bool existed = std::filesystem::exists(imagePath, error);
  SafeFile file(imagePath);
  if (!file.Open()) {
    ui.ShowMessage("Create file " + imagePath + " failed!");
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
  if (transfer.done == kTrkImageSize) {
    saved = file.Commit();
    if (!saved) transfer.stopReason = "Saving " + imagePath + " failed: " + file.error();
  } else {
    file.Discard();
  }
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
  result.outcome = TrkDownloadOutcome::kFailed;
  if (!transfer.stopReason.empty()) ui.AppendMemoLine(transfer.stopReason);
  ui.AppendMemoLine("Failed to download TRK data!");
  if (existed) ui.AppendMemoLine(imagePath + " is left as it was.");
  ui.ShowMessage("ZQ19 TRK Download failed!");
  return result;
}

}  // namespace zq37
