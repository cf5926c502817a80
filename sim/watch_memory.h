// The simulated watch's flash, as block reads see it: the ZQ19 track image at
// 0..65535, the circular log area at its configured place, and erased flash
// (FFh) everywhere else. The log is laid out so that reading from cyc_start to
// the end of the area and going on at the area's start gives the records
// oldest first; the area is built on first use, so that a model that is never
// asked for memory costs nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sailing_session.h"

namespace zq37::sim {

struct LogAreaInfo {
  uint32_t addr = 0;
  uint32_t size = 0;
  uint32_t cycStart = 0;  // oldest logged byte
  uint32_t cycBlank = 0;  // first byte not yet written
};

struct LogLayout {
  uint32_t seed = 37;
  uint32_t points = 0;
  uint32_t areaAddress = 0x10000;
  uint32_t areaSize = 0x400000;
  bool wrapped = false;
  SailingStyle style;
};

class WatchMemory {
 public:
  // trackImage: the ZQ19 track memory; empty, three recorded tracks built
  // from the seed.
  explicit WatchMemory(const LogLayout& layout, std::vector<uint8_t> trackImage = {});

  const LogAreaInfo& Info() const { return info_; }
  // Records between cyc_start and cyc_blank.
  uint32_t LoggedPoints() const;

  // n bytes of flash at address into out.
  void Read(uint32_t address, uint32_t n, uint8_t* out);
  // The logged records, oldest first (points x 32 bytes).
  std::vector<uint8_t> LoggedRecords();

  // Programming flash can only clear bits: a write over unerased track memory
  // ANDs the new bytes into the old ones. Bytes outside the track image are
  // not written.
  void ProgramTrack(uint32_t address, const uint8_t* data, uint32_t n);
  // Erases the 4096-byte sector that holds address, if it is track memory.
  void EraseTrackSector(uint32_t address);
  // Clears the first point's time word of track t, which ends that track.
  void InvalidateTrackTag(uint32_t t);
  // The 64 KB track memory as it stands now.
  const std::vector<uint8_t>& TrackImage();
  // The whole log area back to FFh; logging starts again at the area's start.
  void EraseLog();

 private:
  void EnsureBuilt();

  LogLayout layout_;
  LogAreaInfo info_;
  bool built_ = false;
  std::vector<uint8_t> logArea_;
  std::vector<uint8_t> trackImage_;
};

}  // namespace zq37::sim
