#include "logdata/log_download.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "link/safe_file.h"
#include "link/transfer_stop.h"
#include "link/utf8_path.h"
#include "logdata/download_summary.h"
#include "logdata/log_area.h"
#include "logdata/log_clear.h"
#include "logdata/memory_block.h"
#include "logdata/point_table.h"
#include "logdata/sbp_record.h"

namespace zq37 {

namespace {

std::string Printf(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

bool FileExists(const std::string& name) {
  std::error_code error;
  return std::filesystem::exists(PathFromUtf8(name), error);
}

// The transfer itself: blocks from cyc_start until every logged byte is in
// or a block cannot be had. Writes the accepted blocks to file.
struct Transfer {
  uint32_t received = 0;
  uint32_t left = 0;
  MemoryBlockReader reader{kLogBlockAttempts, kLogBlockWaitCount};
  std::string stopReason;  // a memo line saying why, beyond the usual failure lines
  StopCause stoppedBy = StopCause::kNone;  // a Cancel or a signal ended it

  // Unanswered requests in total; wraps like the counter it stands for.
  uint8_t rty() const { return reader.timeouts(); }

  void Run(const LogAreaInfoRecord& area, uint32_t total, SafeFile& file) {
    Ui& ui = *platform.ui;
    const uint64_t areaEnd = uint64_t{area.addr} + area.size;
    uint32_t address = area.cyc_start;
    left = total;
    while (left > 0) {
      stoppedBy = TransferStopRequested();
      if (stoppedBy != StopCause::kNone) return;
      const uint32_t length = static_cast<uint32_t>(
          std::min<uint64_t>({kLogBlockSize, left, areaEnd - address}));
      const BlockRead read = reader.Read(address, static_cast<uint16_t>(length), received);
      if (read != BlockRead::kBlock) {
        // A stop asked for during the block's wait ends the transfer as
        // stopped; a watch that went away is said by the caller.
        stoppedBy = TransferStopRequested();
        if (stoppedBy == StopCause::kNone && !WatchGone()) stopReason = reader.stopReason();
        return;
      }
      const uint32_t got = reader.blockLength();
      if (!file.Write(reader.block(), got)) {
        stopReason = "Writing " + file.targetPath() + " failed: " +
                     FileErrorReason(file.errorNumber(), file.targetPath()) + ".";
        return;
      }
      AddRecordsToPointTable(reader.block(), got / kSbpRecordSize);
      address += got;
      if (address >= areaEnd) address = kLogWrapAddress;
      received += got;
      left -= got;
      ui.SetGaugePosition(received);
      // The window shows each block's rows while the next block's wait
      // pumps (frame_io.cpp).
    }
  }
};

// The line that says where what arrived is, once the file could not take
// its name: the log bytes apart from the header, as the disk holds them.
std::string KeptPartLine(const SafeFile::KeptPart& kept, uint32_t headerBytes,
                         const std::string& name, bool existed) {
  const std::string leftAlone = existed ? " " + name + " is left as it was." : "";
  if (!kept.error.empty()) return "What arrived could not be kept: " + kept.error + "." + leftAlone;
  if (kept.path.empty()) return "No log data arrived; no file is kept." + leftAlone;
  const uint64_t logBytes = kept.bytes - headerBytes;
  std::string line = kept.path + " keeps " + std::to_string(logBytes) + " log bytes (" +
                     std::to_string(logBytes / kSbpRecordSize) + " points)";
  if (headerBytes > 0) line += " after the " + std::to_string(headerBytes) + "-byte header";
  return line + "." + leftAlone;
}

}  // namespace

std::string DownloadFileProblem(const std::string& name) {
  const std::string why = name.empty() ? "no file name is given" : WhyFileCannotBeMade(name);
  return why.empty() ? std::string() : "Create file " + name + " failed: " + why + ".";
}

DownloadResult DownloadLog(const DownloadRequest& request) {
  // From the start: a stop asked for while the log area is read or the
  // question is open ends the transfer before its first block.
  TransferStopScope stopScope;
  Ui& ui = *platform.ui;
  DownloadResult result;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port error!");
    return result;
  }
  const std::string& name = request.fileName;
  // Before the watch is asked anything: a name the folder cannot take (or a
  // folder of that name, which "exists" too) is said at once, with its reason.
  if (const std::string problem = DownloadFileProblem(name); !problem.empty()) {
    ui.ShowMessage(problem);
    result.outcome = DownloadOutcome::kCreateFailed;
    return result;
  }
  // Going on with the area of an earlier answer, or of another watch, would
  // read the wrong memory or call a full log empty.
  if (ReadLogAreaInfo() != 0) {
    ui.ShowMessage("The watch did not say where its log is, so nothing was downloaded. "
                   "Check the cable and try again.");
    result.outcome = DownloadOutcome::kAreaUnread;
    return result;
  }
  const LogAreaInfoRecord area = LogAreaInfo;
  if (!LogAreaIsConsistent(area)) {
    // Addresses outside the area would have the loop ask for blocks of no
    // length, for ever, or for flash that is not the log.
    ui.ShowMessage("Log area information out of range!");
    result.outcome = DownloadOutcome::kAreaOutOfRange;
    return result;
  }
  const uint32_t points = LoggedBytes(area) / kSbpRecordSize;
  result.pointsKnown = true;
  result.points = points;
  if (points == 0) {
    ui.ShowMessage("No log data!");
    result.outcome = DownloadOutcome::kNoLogData;
    return result;
  }
  if (activePort == nullptr) {
    ui.ShowMessage("Com Port Error!");
    result.outcome = DownloadOutcome::kPortLost;
    return result;
  }
  const bool existed = FileExists(name);
  if (existed) {
    const bool yes = ui.AskYesNo(name + " exists!\r\nOverwrite?");
    ui.PumpMessages();
    if (!yes) {
      result.outcome = DownloadOutcome::kOverwriteRefused;
      return result;
    }
  }
  SafeFile file(name);
  const uint32_t headerBytes = request.sbpHeader ? kSbpHeaderSize : 0;
  bool created = file.Open();
  if (created && request.sbpHeader) {
    uint8_t header[kSbpHeaderSize];
    BuildSbpHeader(request.identity, header);
    created = file.Write(header, sizeof header);
  }
  if (!created) {
    ui.ShowMessage("Create file " + name + " failed: " +
                   FileErrorReason(file.errorNumber(), name) + ".");
    result.outcome = DownloadOutcome::kCreateFailed;
    return result;
  }
  if (activePort == nullptr) {
    ui.ShowMessage("Com Port Error!");
    result.outcome = DownloadOutcome::kPortLost;
    return result;
  }

  const uint32_t total = points * kSbpRecordSize;
  Clock& clock = *platform.clock;
  ResetReceive(activePort);
  ui.AppendMemoLine(".........");
  ResetLinkStats();
  ui.SetBusyCursor(true);
  const uint64_t startMs = clock.NowMs();
  ResetReceive(activePort);
  ui.AppendMemoLine(Printf("Start downloading(%d bytes)...", static_cast<int>(total)));
  ui.SetGaugeMax(total);
  ui.SetGaugePosition(0);
  ui.SetGaugeTag(0);
  ResetPointTable(points);

  Transfer transfer;
  transfer.Run(area, total, file);
  const bool complete = transfer.left == 0;
  bool saved = false;
  if (complete) {
    saved = file.Commit();
    // Every byte came, but the file could not be put in place: it is kept
    // as the partial file below, whole. The watch still holds the log (no
    // erase follows a failure).
    if (!saved) {
      transfer.stopReason =
          "Saving " + name + " failed: " + FileErrorReason(file.errorNumber(), name) + ".";
    }
  }
  // The file is settled before anything is said: a closed terminal may end
  // the program at its next line.
  SafeFile::KeptPart kept;
  if (!saved) kept = file.KeepPartial(headerBytes);
  const uint32_t elapsedMs = static_cast<uint32_t>(clock.NowMs() - startMs);
  result.bytesReceived = transfer.received;
  result.summary = FormatDownloadSummary(transfer.received, elapsedMs, transfer.rty());
  ui.AppendMemoLine(result.summary);

  const bool stopped = transfer.stoppedBy != StopCause::kNone;
  if (saved) {
    result.outcome = DownloadOutcome::kDone;
    result.savedFile = name;
    ui.AppendMemoLine("Saved " + name + " (" + std::to_string(points) + " points)");
  } else {
    result.outcome = stopped ? DownloadOutcome::kStopped : DownloadOutcome::kFailed;
    result.partialFile = kept.path;
    if (stopped) {
      // Asked for: no failure box.
      ui.AppendMemoLine(TransferStopLine("Download", transfer.stoppedBy));
    } else {
      // The reason comes before the failure box, not after it.
      if (WatchGone()) SayWatchGoneOnce();
      if (!transfer.stopReason.empty()) ui.AppendMemoLine(transfer.stopReason);
      ui.AppendMemoLine("Failed to download log data!");
    }
    ui.AppendMemoLine(KeptPartLine(kept, headerBytes, name, existed));
    if (!stopped) ui.ShowMessage("Download failed!");
  }
  ui.SetGaugeTag(1);
  ui.SetBusyCursor(false);

  if (request.autoClear) {
    if (!saved) {
      ui.AppendMemoLine("Auto clear skipped: the log is not safely on disk.");
    } else if (TransferStopRequested() != StopCause::kNone) {
      // A stop that came after the last block: the file is whole, but the
      // user asked to end, not to erase.
      ui.AppendMemoLine("Auto clear skipped: the download was stopped.");
    } else {
      result.clearRan = true;
      result.clearResult = ClearLog(/*quick=*/true);
    }
  }
  return result;
}

}  // namespace zq37
