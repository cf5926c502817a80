// Writing an image file ("ZQ19_TRK_64KB_X.BIN") into the ZQ19 track memory:
// the four tracks are erased, the watch is asked whether it takes 240-byte
// writes (message 53, acknowledged or not answered at all), and the image
// goes out in blocks of 240 or 48 bytes (message 29: u32 address, u16
// length, the bytes), each acknowledged with 2 and tried up to four times.
#pragma once

#include <cstdint>
#include <string>

namespace zq37 {

inline constexpr uint16_t kTrkProbeWaitCount = 2500;
inline constexpr uint16_t kTrkWriteWaitCount = 800;
inline constexpr int kTrkWriteAttempts = 4;
inline constexpr uint16_t kTrkUploadBlockLarge = 240;
inline constexpr uint16_t kTrkUploadBlockSmall = 48;

// Image bytes per write message, as the last probe found.
extern uint16_t TrkUploadBlockSize;

enum class TrkUploadOutcome {
  kDone,        // every byte was written and acknowledged
  kNoPort,      // nothing was done
  kBadFile,     // the file is missing, empty or not 65536 bytes
  kEraseFailed, // a track could not be erased; nothing was written
  kFailed,      // a block was not acknowledged
};

struct TrkUploadResult {
  TrkUploadOutcome outcome = TrkUploadOutcome::kNoPort;
  uint32_t bytesWritten = 0;
  uint32_t writeRequests = 0;

  bool Succeeded() const { return outcome == TrkUploadOutcome::kDone; }
};

TrkUploadResult UploadTrackImage(const std::string& imagePath);

}  // namespace zq37
