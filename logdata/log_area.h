// Where the watch keeps its log. The log lives in a circular area of the
// watch's flash: the logged bytes run from cyc_start up to cyc_blank and wrap
// at the end of the area when cyc_blank < cyc_start. The watch tells the area
// in answer to message 75 (answer 203: addr, size, cyc_start, cyc_blank, each
// u32 little-endian).
#pragma once

#include <cstdint>

namespace zq37 {

struct LogAreaInfoRecord {
  uint32_t addr = 0x10000;      // start of the log area in flash
  uint32_t size = 0x400000;     // length of the area in bytes
  uint32_t cyc_start = 0x10000;  // oldest logged byte
  uint32_t cyc_blank = 0x10000;  // first byte not yet written
};

// The last area the watch reported; changed only by ReadLogAreaInfo.
extern LogAreaInfoRecord LogAreaInfo;

// Reading goes on here after the end of the area. A fixed address (the
// area's usual start), not the addr the watch reports.
inline constexpr uint32_t kLogWrapAddress = 0x10000;

// Asks the watch for its log area (message 75, wait 2000) and logs
// "DLG addr=...". 0 when read; 1 when no port is open (a box says so) or the
// watch did not answer in full ("Read Log Info failed !"), and LogAreaInfo
// keeps its previous values.
int ReadLogAreaInfo();

// The logged bytes between cyc_start and cyc_blank, wrap included.
uint32_t LoggedBytes(const LogAreaInfoRecord& info);

// The values come from the watch and steer every block request: true when
// the area is not empty, does not run past the 32-bit address space, and
// holds both cyc_start and cyc_blank, so that every block has a length and
// the reading stays inside the area.
bool LogAreaIsConsistent(const LogAreaInfoRecord& info);

}  // namespace zq37
