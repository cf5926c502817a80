// Clearing only what is safe: before the watch's log is erased, the log it
// holds is looked for in the library. The watch is asked for its log area
// and for two records, the oldest (at cyc_start) and the newest (just before
// cyc_blank); a log file of the library that begins and ends with those
// records (and, when it was downloaded, came from that same area) holds
// every point. When none does, the user is told how many points would be
// lost and asked " ... Clear anyway?", No by default.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "library/sqlite_handle.h"
#include "logdata/log_area.h"

namespace zq37::library {

// What the watch says about the log it holds.
struct WatchLogEnds {
  LogAreaInfoRecord area;
  uint32_t points = 0;
  std::array<uint8_t, 32> first{};
  std::array<uint8_t, 32> last{};
};

// Asks the watch on activePort (message 75, then two reads of 32 bytes).
// False when it did not answer; why says so.
bool ReadWatchLogEnds(WatchLogEnds& ends, std::string& why);

// The address of the newest record: just before cyc_blank, or at the end of
// the area when cyc_blank has just wrapped to its start.
uint32_t NewestRecordAddress(const LogAreaInfoRecord& area);

struct DownloadCheck {
  bool downloaded = false;
  // The points no log of the library holds: all of them, or those logged
  // after the longest log that begins where the watch's log begins.
  uint32_t undownloadedPoints = 0;
};
bool CheckDownloaded(Database& db, const WatchLogEnds& ends, DownloadCheck& check);

// " The watch holds N points that were never downloaded to this computer.
// Clear anyway?"
std::string NotDownloadedQuestion(uint32_t points);

// "Log Clear" with the check: the usual question when the log is in the
// library (or empty), the question above when it is not; a library that
// cannot be asked (db null, or the watch did not answer the reads) is said
// in one memo line and the usual question follows. A watch that went away
// during the reads is asked nothing (kClearNoPort). Returns a kClear code;
// a No sends nothing.
int ClearLogAfterCheck(bool quick, Database* db, const std::string& libraryTrouble);

}  // namespace zq37::library
