#include "logdata/log_download.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "link/safe_file.h"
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

// "<name>.partial", or "<name>.2.partial" and on when an older one is there:
// a piece kept from an earlier failure may hold what the watch no longer has.
std::string FreePartialName(const std::string& name) {
  constexpr int kMaxNumber = 99;
  for (int n = 1; n <= kMaxNumber; ++n) {
    const std::string candidate =
        n == 1 ? name + ".partial" : name + "." + std::to_string(n) + ".partial";
    if (!FileExists(candidate)) return candidate;
  }
  return {};
}

// The transfer itself: blocks from cyc_start until every logged byte is in
// or a block cannot be had. Writes the accepted blocks to file.
struct Transfer {
  uint32_t received = 0;
  uint32_t left = 0;
  MemoryBlockReader reader{kLogBlockAttempts, kLogBlockWaitCount};
  std::string stopReason;  // a memo line saying why, beyond the usual failure lines

  // Unanswered requests in total; wraps like the counter it stands for.
  uint8_t rty() const { return reader.timeouts(); }

  void Run(const LogAreaInfoRecord& area, uint32_t total, SafeFile& file) {
    Ui& ui = *platform.ui;
    const uint64_t areaEnd = uint64_t{area.addr} + area.size;
    uint32_t address = area.cyc_start;
    left = total;
    while (left > 0) {
      const uint32_t length = static_cast<uint32_t>(
          std::min<uint64_t>({kLogBlockSize, left, areaEnd - address}));
      const BlockRead read = reader.Read(address, static_cast<uint16_t>(length), received);
      if (read != BlockRead::kBlock) {
        stopReason = reader.stopReason();
        return;
      }
      const uint32_t got = reader.blockLength();
      if (!file.Write(reader.block(), got)) {
        stopReason = "Writing the file failed: " + file.error();
        return;
      }
      AddRecordsToPointTable(reader.block(), got / kSbpRecordSize);
      address += got;
      if (address >= areaEnd) address = kLogWrapAddress;
      received += got;
      left -= got;
      ui.SetGaugePosition(received);
      // The waits pump only after 200 empty polls, which a steady stream of
      // blocks never reaches: let the window show each block's rows.
      ui.PumpMessages();
    }
  }
};

}  // namespace

DownloadResult DownloadLog(const DownloadRequest& request) {
  Ui& ui = *platform.ui;
  DownloadResult result;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port error!");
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
  const std::string& name = request.fileName;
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
  if (name.empty() || !file.Open()) {
    ui.ShowMessage("Create file " + name + " failed!");
    result.outcome = DownloadOutcome::kCreateFailed;
    return result;
  }
  if (request.sbpHeader) {
    uint8_t header[kSbpHeaderSize];
    BuildSbpHeader(request.identity, header);
    if (!file.Write(header, sizeof header)) {
      ui.ShowMessage("Create file " + name + " failed!");
      result.outcome = DownloadOutcome::kCreateFailed;
      return result;
    }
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
    // Every byte came, but the file could not be put in place. The watch
    // still holds the log (no erase follows a failure): the download can
    // simply be run again.
    if (!saved) transfer.stopReason = "Saving " + name + " failed: " + file.error();
  }
  const uint32_t elapsedMs = static_cast<uint32_t>(clock.NowMs() - startMs);
  result.bytesReceived = transfer.received;
  result.summary = FormatDownloadSummary(transfer.received, elapsedMs, transfer.rty());
  ui.AppendMemoLine(result.summary);

  if (saved) {
    result.outcome = DownloadOutcome::kDone;
    result.savedFile = name;
  } else {
    result.outcome = DownloadOutcome::kFailed;
    if (!transfer.stopReason.empty()) ui.AppendMemoLine(transfer.stopReason);
    ui.AppendMemoLine("Failed to download log data!");
    const std::string partial = FreePartialName(name);
    if (!complete && transfer.received > 0 && !partial.empty() && file.KeepAs(partial)) {
      result.partialFile = partial;
      ui.AppendMemoLine(Printf("The %u bytes received are kept in ", transfer.received) +
                        partial + (existed ? "; " + name + " is left as it was." : "."));
    } else {
      file.Discard();
      if (existed) ui.AppendMemoLine(name + " is left as it was.");
    }
    ui.ShowMessage("Download failed!");
  }
  ui.SetGaugeTag(1);
  ui.SetBusyCursor(false);

  if (request.autoClear) {
    if (saved) {
      result.clearRan = true;
      result.clearResult = ClearLog(/*quick=*/true);
    } else {
      ui.AppendMemoLine("Auto clear skipped: the log is not safely on disk.");
    }
  }
  return result;
}

}  // namespace zq37
