// Copying the ZQ19 track memory into "ZQ19_TRK_64KB.bin": 16 block reads of
// 4096 bytes (message 4: u32 address, u16 length; answer 132 whose length
// field is the block length + 1), each tried up to four times; the received
// bytes drive the gauge.
//
// The image is written beside its name and renamed over it only when all
// 65536 bytes are on the disk: a download that fails or is stopped (a Cancel
// or a signal, between two blocks) leaves the image of an earlier one whole
// and keeps what arrived as "<name>.partial".
#pragma once

#include <cstdint>
#include <string>

namespace zq37 {

inline constexpr uint32_t kTrkBlockSize = 4096;
inline constexpr uint16_t kTrkBlockWaitCount = 250;
inline constexpr int kTrkBlockAttempts = 4;

enum class TrkDownloadOutcome {
  kDone,          // the whole image is in the file
  kNoPort,        // nothing was done
  kCreateFailed,  // the folder does not take the file
  kFailed,        // the transfer or the saving failed; an older image is left as it was
  kStopped,       // a Cancel or a signal ended the transfer; an older image is left as it was
};

struct TrkDownloadResult {
  TrkDownloadOutcome outcome = TrkDownloadOutcome::kNoPort;
  uint32_t bytesReceived = 0;
  std::string summary;  // FormatDownloadSummary, once the transfer ran
  std::string partialFile;  // where a failed or stopped transfer's bytes were kept

  bool Succeeded() const { return outcome == TrkDownloadOutcome::kDone; }
};

// The download on activePort into `imagePath` (kTrkImageFile in the window).
TrkDownloadResult DownloadTrackImage(const std::string& imagePath);

}  // namespace zq37
