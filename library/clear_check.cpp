#include "library/clear_check.h"

#include <cstring>
#include <span>

#include "library/library_check.h"
#include "link/com_port.h"
#include "link/platform.h"
#include "logdata/log_clear.h"
#include "logdata/log_download.h"
#include "logdata/memory_block.h"
#include "logdata/sbp_record.h"

namespace zq37::library {

namespace {

// A record is answered at once; a short wait, and the download's attempts.
constexpr uint16_t kRecordWaitCount = 370;

// One record through the block reader, so that a late answer to the first
// read is never taken for the second. A 32-byte block cannot be asked for
// shorter, so a record that reads like a late answer costs a time-out.
bool ReadRecord(MemoryBlockReader& reader, uint32_t address, std::array<uint8_t, 32>& record) {
  if (reader.Read(address, kSbpRecordSize, 0) != BlockRead::kBlock ||
      reader.blockLength() != kSbpRecordSize) {
    return false;
  }
  std::memcpy(record.data(), reader.block(), record.size());
  return true;
}

}  // namespace

uint32_t NewestRecordAddress(const LogAreaInfoRecord& area) {
  return area.cyc_blank >= kLogWrapAddress + kSbpRecordSize ? area.cyc_blank - kSbpRecordSize
                                                            : area.addr + area.size - kSbpRecordSize;
}

bool ReadWatchLogEnds(WatchLogEnds& ends, std::string& why) {
  if (ReadLogAreaInfo() != 0) {
    why = "the watch did not tell its log area";
    return false;
  }
  ends.area = LogAreaInfo;
  if (!LogAreaIsConsistent(ends.area)) {
    why = "the watch told a log area that cannot be read";
    return false;
  }
  ends.points = LoggedBytes(ends.area) / kSbpRecordSize;
  if (ends.points == 0) return true;
  MemoryBlockReader reader(kLogBlockAttempts, kRecordWaitCount);
  if (!ReadRecord(reader, ends.area.cyc_start, ends.first) ||
      !ReadRecord(reader, NewestRecordAddress(ends.area), ends.last)) {
    why = "the watch did not give its first and last log records";
    return false;
  }
  return true;
}

bool CheckDownloaded(Database& db, const WatchLogEnds& ends, DownloadCheck& check) {
  check = {};
  if (ends.points == 0) {
    check.downloaded = true;
    return true;
  }
  const std::span<const uint8_t> first(ends.first);
  const std::span<const uint8_t> last(ends.last);
  // Only a file that still holds its log counts: one overwritten or cut
  // since it was added holds nothing of it. The files are read again, as
  // an erase cannot be undone.
  const auto firstHeld = [](Statement& candidates) {
    while (candidates.Step()) {
      if (FileStillHolds(candidates.Text(0), candidates.Text(1),
                         static_cast<uint32_t>(candidates.Int(2)))) {
        return static_cast<uint32_t>(candidates.Int(2));
      }
    }
    return uint32_t{0};
  };
  Statement whole(db,
                  "SELECT path, record_hash, record_count FROM log_file WHERE first_record = ?1 "
                  "AND last_record = ?2 AND record_count = ?3 AND (cyc_start IS NULL OR "
                  "(cyc_start = ?4 AND cyc_blank = ?5))");
  whole.Bind(1, first)
      .Bind(2, last)
      .Bind(3, int64_t{ends.points})
      .Bind(4, int64_t{ends.area.cyc_start})
      .Bind(5, int64_t{ends.area.cyc_blank});
  if (firstHeld(whole) > 0) {
    check.downloaded = true;
    return true;
  }
  if (!whole.Done()) return false;
  // An earlier download of the same log, before more was logged.
  Statement earlier(db,
                    "SELECT path, record_hash, record_count FROM log_file WHERE first_record = ?1 "
                    "AND record_count < ?2 ORDER BY record_count DESC");
  earlier.Bind(1, first).Bind(2, int64_t{ends.points});
  const uint32_t known = firstHeld(earlier);
  if (known == 0 && !earlier.Done()) return false;
  check.undownloadedPoints = ends.points - known;
  return true;
}

std::string NotDownloadedQuestion(uint32_t points) {
  return " The watch holds " + std::to_string(points) +
         " points that were never downloaded to this computer. Clear anyway?";
}

int ClearLogAfterCheck(bool quick, Database* db, const std::string& libraryTrouble) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) return ClearLogAfterAsking(quick);
  std::string why = libraryTrouble;
  if (db != nullptr) {
    WatchLogEnds ends;
    DownloadCheck check;
    if (!ReadWatchLogEnds(ends, why)) {
      // A watch that went away is said by the caller, once; there is
      // nothing left to clear, so nothing is asked.
      if (WatchGone()) return kClearNoPort;
    } else if (!CheckDownloaded(*db, ends, check)) {
      why = db->Error();
    } else if (check.downloaded) {
      return ClearLogAfterAsking(quick);
    } else {
      if (!ui.AskYesNo(NotDownloadedQuestion(check.undownloadedPoints))) return kClearDeclined;
      return ClearLog(quick);
    }
  }
  if (!why.empty() && why.back() == '.') why.pop_back();
  ui.AppendMemoLine("Could not check whether the log was downloaded: " + why + ".");
  return ClearLogAfterAsking(quick);
}

}  // namespace zq37::library
