// Erasing ZQ19 tracks: a track's area is four 4096-byte sectors, each
// erased with message 30 (u32 sector address), acknowledged with 2 once the
// watch has erased it, and tried up to three times.
#pragma once

#include <array>
#include <cstdint>

namespace zq37 {

inline constexpr uint16_t kTrkEraseWaitCount = 5000;
inline constexpr int kTrkEraseAttempts = 3;

inline constexpr uint8_t kTrkErased = 0;
inline constexpr uint8_t kTrkEraseNoPort = 1;
inline constexpr uint8_t kTrkEraseNotAcknowledged = 3;

// Erases track t (0 to 3) on activePort. Leaves the busy cursor on for the
// caller to end.
uint8_t EraseTrack(int track);

struct TrkEraseCount {
  int chosen = 0;  // 0 when there is no port: then a message box says so
  int erased = 0;
};

// Erases every chosen track and logs each erased one. The caller downloads
// the image again when any was chosen.
TrkEraseCount EraseChosenTracks(const std::array<bool, 4>& tracks);

}  // namespace zq37
