// Copying the watch's whole log into an SBP file.
//
// The log area is asked for first (ReadLogAreaInfo); the logged bytes are
// then read oldest first in blocks of up to 8192 bytes, each one request
// (message 4: u32 address, u16 length) and one answer (132, whose length
// field must be the block length + 1). A block runs at most to the end of
// the area, after which reading goes on at kLogWrapAddress. Every accepted
// block goes to the file and to the point table, so a view of the table
// fills while the download runs; the received bytes drive the gauge.
//
// The file is written beside its name and renamed over it only when every
// byte is on the disk. A download that does not end with the file in its
// place (a block that never came, a full disk, a name taken by a folder, a
// Cancel or a signal between two blocks) leaves an older file of that name
// whole, keeps what arrived as "<name>.partial" and says how many log bytes
// that file holds. An erase asked for after the download runs only once the
// file is safely in place, and never after a stop.
#pragma once

#include <cstdint>
#include <string>

#include "logdata/memory_block.h"
#include "logdata/sbp_header.h"

namespace zq37 {

inline constexpr uint32_t kLogBlockSize = 8192;
// The block answer's wait: 250 polls per 4096 bytes plus 120 to spare.
inline constexpr uint16_t kLogBlockWaitCount = (kLogBlockSize / 4096) * 250 + 120;
// Unanswered requests for one block before the download gives up.
inline constexpr int kLogBlockAttempts = 4;

struct DownloadRequest {
  std::string fileName;       // the text of Edit_Filename
  bool sbpHeader = true;      // "SBP Header": the 64-byte header goes first
  bool autoClear = false;     // "Auto clear": a quick erase after a success
  SbpIdentity identity;       // what the header says about the watch
};

enum class DownloadOutcome {
  kDone,               // every byte is in the file under its name
  kNoPort,             // nothing was done
  kNoLogData,          // the log is empty; no file
  kAreaUnread,         // the watch did not say where its log is; nothing done
  kAreaOutOfRange,     // the watch described a log area that cannot be read
  kPortLost,           // the port closed before the transfer
  kOverwriteRefused,   // the file exists and the user said No
  kCreateFailed,       // the folder does not take the file
  kFailed,             // the transfer or the saving failed
  kStopped,            // a Cancel or a signal ended the transfer between two blocks
};

struct DownloadResult {
  DownloadOutcome outcome = DownloadOutcome::kNoPort;
  // The points the log area holds (logPointCount), once it was read.
  bool pointsKnown = false;
  uint32_t points = 0;
  uint32_t bytesReceived = 0;  // record bytes, the header not counted
  std::string summary;         // FormatDownloadSummary, once the transfer ran
  std::string savedFile;       // the file written, on kDone
  std::string partialFile;     // where a failed or stopped transfer's bytes were kept
  bool clearRan = false;       // the auto clear was tried
  int clearResult = -1;        // its ClearLog result

  bool Succeeded() const { return outcome == DownloadOutcome::kDone; }
  bool LogCleared() const { return clearRan && clearResult == 0; }
  // The transfer was started (the export statistic is stale from here on).
  bool PassedChecks() const {
    return outcome != DownloadOutcome::kNoPort && outcome != DownloadOutcome::kNoLogData &&
           outcome != DownloadOutcome::kAreaOutOfRange;
  }
};

// The failure box for a log file name the folder cannot take ("Create file
// NAME failed: there is no folder ...."), or "" when it can take it. Said
// before the watch is asked anything.
std::string DownloadFileProblem(const std::string& name);

// The download on activePort, talking to the user through the platform's
// Ui. The caller stores result.points in logPointCount when pointsKnown, and
// sets it to 0 and shows the device information again when LogCleared().
DownloadResult DownloadLog(const DownloadRequest& request);

}  // namespace zq37
