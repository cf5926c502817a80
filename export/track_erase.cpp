#include "export/track_erase.h"

#include "export/track_memory.h"
#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/platform.h"

namespace zq37 {

// Erases the four 4096-byte sectors of one track in address order, each tried up to three times.
// It returns at the first sector that is never acknowledged, so later sectors of that track stay
// as they were. EraseChosenTracks calls it for each ticked track.
uint8_t EraseTrack(int track) {
  Ui& ui = *platform.ui;
  // Pumps the window first, so a disconnect may run before activePort is read.
  PumpMessages();
  if (activePort == nullptr) {
    ui.ShowMessage("COM port access error");
    return kTrkEraseNoPort;
  }
  ui.SetBusyCursor(true);
  ResetReceive(activePort);
  for (uint32_t k = 0; k < kTrkAreaSize / kTrkSectorSize; ++k) {
    // Track 2, sector 3 gives 2 × 16384 + 3 × 4096 = 45056 (0xB000). It goes out little-endian as
    // bytes 00 B0 00 00.
    const uint32_t address = static_cast<uint32_t>(track) * kTrkAreaSize + k * kTrkSectorSize;
    const uint8_t payload[4] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address >> 16),
                                static_cast<uint8_t>(address >> 24)};
    bool erased = false;
    for (int attempt = 0; attempt < kTrkEraseAttempts && !erased; ++attempt) {
      SendFrame(activePort, kMsgTrackErase, payload, sizeof payload);
      erased = AwaitResponse(activePort, kMsgAck, kTrkEraseWaitCount) == 0;
    }
    if (!erased) {
      ui.ShowMessage(" Erase Track:No ack!,retry failed ");
      // Leaves the busy cursor on, as it does on success; the caller ends it.
      return kTrkEraseNotAcknowledged;
    }
  }
  return kTrkErased;
}

TrkEraseCount EraseChosenTracks(const std::array<bool, 4>& tracks) {
  Ui& ui = *platform.ui;
  TrkEraseCount count;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port error!");
    return count;
  }
  for (int t = 0; t < kTrkAreaCount; ++t) {
    if (!tracks[t]) continue;
    // Counted before the erase, so chosen minus erased is the number of tracks that failed.
    ++count.chosen;
    if (EraseTrack(t) == kTrkErased) {
      ++count.erased;
      ui.AppendMemoLine("Track " + std::to_string(t + 1) + " deleted.");
    }
  }
  return count;
}

}  // namespace zq37
