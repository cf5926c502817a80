/*
 * Holds the simulated flash: the constructor works out the log's ring pointers from the layout,
 * and EnsureBuilt fills the track image and the log area on the first call that touches bytes.
 * Read routes each address to the track image, the log area or FFh. LoggedRecords walks the ring
 * from cyc_start, wrapping at the area end. Writes to the track image only clear bits, and erases
 * set bytes back to FFh.
 */
#include "sim/watch_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sim/sailing_session.h"
#include "sim/track_image.h"

namespace zq37::sim {

namespace {
constexpr uint32_t kSectorSize = 4096;
}

WatchMemory::WatchMemory(const LogLayout& layout, std::vector<uint8_t> trackImage)
    : layout_(layout), trackImage_(std::move(trackImage)) {
  // Example: a 4096-byte area of 32-byte records holds 128; a non-wrapped log of 200 points is cut
  // to 128, and cyc_blank lands on the area's end.
  const uint32_t capacity = layout.areaSize / kLogRecordSize;
  info_.addr = layout.areaAddress;
  info_.size = layout.areaSize;
  if (!layout.wrapped) {
    // A log that fills the area exactly ends at the area's end.
    layout_.points = std::min(layout.points, capacity);
    info_.cycStart = info_.addr;
    info_.cycBlank = info_.addr + layout_.points * kLogRecordSize;
  } else {
    // A full ring would have cyc_blank = cyc_start, which reads as empty, so a
    // wrapped log keeps one record free. The older half lies before the end of
    // the area, the newer half after its start.
    layout_.points = capacity == 0 ? 0 : std::min(layout.points, capacity - 1);
    // Example: 101 points in a 4096-byte area give 51 records ending at the area end (cyc_start =
    // addr + 2464) and 50 from its start (cyc_blank = addr + 1600). With 0 points cyc_start sits
    // at the area end, cyc_blank at its start, and LoggedPoints gives 0.
    const uint32_t before = layout_.points - layout_.points / 2;
    const uint32_t after = layout_.points / 2;
    info_.cycStart = info_.addr + info_.size - before * kLogRecordSize;
    info_.cycBlank = info_.addr + after * kLogRecordSize;
  }
}

uint32_t WatchMemory::LoggedPoints() const {
  // The wrapped case adds the area size: 4096 + 1600 - 2464 = 3232 bytes, i.e. 101 records.
  const uint32_t bytes = info_.cycBlank >= info_.cycStart
                             ? info_.cycBlank - info_.cycStart
                             : info_.size + info_.cycBlank - info_.cycStart;
  return bytes / kLogRecordSize;
}

void WatchMemory::EnsureBuilt() {
  if (built_) return;
  built_ = true;
  // A given image is padded with FFh or cut to exactly 64 KB.
  if (trackImage_.empty()) trackImage_ = BuildTrackImage(layout_.seed);
  trackImage_.resize(kTrackImageSize, 0xFF);
  logArea_.assign(info_.size, 0xFF);
  const std::vector<uint8_t> records = BuildSailingLog(layout_.seed, layout_.points, layout_.style);
  // Records fill the area from cyc_start to its end, and any that remain continue at the area's
  // start, matching the ring order LoggedPoints assumes.
  const uint32_t offset = info_.cycStart - info_.addr;
  const size_t first = std::min<size_t>(records.size(), info_.size - offset);
  // Copies that may be empty: an empty log has no data() to copy from.
  std::copy_n(records.begin(), first, logArea_.begin() + offset);
  std::copy(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(), logArea_.begin());
}

void WatchMemory::Read(uint32_t address, uint32_t n, uint8_t* out) {
  EnsureBuilt();
  for (uint32_t i = 0; i < n; ++i) {
    // Computed in 64 bits so that address + i cannot wrap around near the top of the address
    // space.
    const uint64_t a = uint64_t{address} + i;
    uint8_t b = 0xFF;
    if (a < kTrackImageSize) {
      b = trackImage_[a];
    } else if (a >= info_.addr && a < uint64_t{info_.addr} + info_.size) {
      b = logArea_[a - info_.addr];
    }
    out[i] = b;
  }
}

std::vector<uint8_t> WatchMemory::LoggedRecords() {
  EnsureBuilt();
  const uint32_t points = LoggedPoints();
  std::vector<uint8_t> out(size_t{points} * kLogRecordSize);
  uint32_t address = info_.cycStart;
  size_t done = 0;
  while (done < out.size()) {
    // The first pass stops at the area's end, then the address moves to the area's start for the
    // rest: in the 101-point example 51 records, then 50.
    const uint32_t run = static_cast<uint32_t>(
        std::min<uint64_t>(out.size() - done, uint64_t{info_.addr} + info_.size - address));
    Read(address, run, out.data() + done);
    done += run;
    address = info_.addr;
  }
  return out;
}

const std::vector<uint8_t>& WatchMemory::TrackImage() {
  EnsureBuilt();
  return trackImage_;
}

void WatchMemory::ProgramTrack(uint32_t address, const uint8_t* data, uint32_t n) {
  EnsureBuilt();
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t a = uint64_t{address} + i;
    // Flash programming can only clear bits, so new bytes are ANDed into the old ones.
    if (a < kTrackImageSize) trackImage_[a] &= data[i];
  }
}

void WatchMemory::EraseTrackSector(uint32_t address) {
  EnsureBuilt();
  // Rounds down to the sector start, e.g. 1234h to 1000h; since 64 KB is a whole number of
  // sectors, the fill stays inside the image.
  const uint32_t start = address & ~(kSectorSize - 1);
  if (start < kTrackImageSize)
    std::fill(trackImage_.begin() + start, trackImage_.begin() + start + kSectorSize, 0xFF);
}

void WatchMemory::InvalidateTrackTag(uint32_t t) {
  EnsureBuilt();
  if (t >= kTrackImageSize / kTrackAreaSize) return;
  // Zeroes the first point's time word, so CountTrackPoints reads that area as empty.
  std::fill_n(trackImage_.begin() + t * kTrackAreaSize, 4, 0x00);
}

void WatchMemory::EraseLog() {
  EnsureBuilt();
  std::fill(logArea_.begin(), logArea_.end(), 0xFF);
  // Both pointers at the area start make LoggedPoints 0.
  info_.cycStart = info_.addr;
  info_.cycBlank = info_.addr;
}

}  // namespace zq37::sim
