/*
 * Asks the watch for its log area and stores the answer in LogAreaInfo only when all four words
 * arrived. ReadLogAreaInfo tries AskLogArea up to three times and stops early if the port closes.
 * LoggedBytes and LogAreaIsConsistent work on any record.
 */
#include "logdata/log_area.h"

#include <cstdio>

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"

namespace zq37 {

LogAreaInfoRecord LogAreaInfo;

namespace {
constexpr uint16_t kLogAreaWaitCount = 2000;
// The query changes nothing on the watch, so a lost or garbled answer is
// simply asked for again.
constexpr int kLogAreaAttempts = 3;

bool AskLogArea(LogAreaInfoRecord& info) {
  SendCommand(activePort, kMsgLogAreaInfo);
  if (AwaitResponse(activePort, ResponseId(kMsgLogAreaInfo), kLogAreaWaitCount) != 0)
    return false;
  // A short answer is as good as none.
  const PayloadReader answer;
  // The && chain stops at the first word the payload is too short for, so info may be partly
  // filled, but it is copied to LogAreaInfo only when all four reads succeeded.
  return answer.U32(0, info.addr) && answer.U32(4, info.size) && answer.U32(8, info.cyc_start) &&
         answer.U32(12, info.cyc_blank);
}
}  // namespace

int ReadLogAreaInfo() {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port not open Error!");
    return 1;
  }
  LogAreaInfoRecord info;
  bool answered = false;
  for (int attempt = 0; attempt < kLogAreaAttempts && !answered && activePort != nullptr;
       ++attempt) {
    answered = AskLogArea(info);
  }
  if (!answered) {
    // The old values stay.
    ui.AppendMemoLine("Read Log Info failed !");
    return 1;
  }
  LogAreaInfo = info;
  char line[128];
  std::snprintf(line, sizeof line, "DLG addr=%08xh,size=%08xh,cyc_start=%08xh,cyc_blank=%08xh",
                info.addr, info.size, info.cyc_start, info.cyc_blank);
  ui.AppendMemoLine(line);
  return 0;
}

uint32_t LoggedBytes(const LogAreaInfoRecord& info) {
  // In the wrapped case, with size 0x400000, cyc_start 0x300000 and cyc_blank 0x20000, the result
  // is 0x400000 + 0x20000 - 0x300000 = 0x120000 bytes.
  return info.cyc_blank >= info.cyc_start ? info.cyc_blank - info.cyc_start
                                          : info.size + info.cyc_blank - info.cyc_start;
}

bool LogAreaIsConsistent(const LogAreaInfoRecord& info) {
  // The sum is done in 64 bits, so an area that runs past 2^32 is caught rather than wrapping to a
  // small end.
  const uint64_t end = uint64_t{info.addr} + info.size;
  return info.size > 0 && end <= UINT32_MAX && info.cyc_start >= info.addr &&
         info.cyc_start < end && info.cyc_blank >= info.addr && info.cyc_blank <= end;
}

}  // namespace zq37
