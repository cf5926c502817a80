#include "logdata/log_clear.h"

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/platform.h"

namespace zq37 {

namespace {

constexpr uint32_t kClearGaugeMax = 100;
// Waits for the end of the erase: the gauge's maximum less 2, so that the
// gauge never quite fills before the watch has said it is done.
constexpr uint32_t kCompletionWaits = kClearGaugeMax - 2;
constexpr uint16_t kAckWaitCount = 2000;
constexpr uint16_t kCompletionWaitCount = 1000;
// The erase has hardly begun this soon; the completion that might arrive
// meanwhile stays in the port until the first wait reads it.
constexpr uint32_t kFirstPauseMs = 1000;
constexpr uint16_t kSbpHeaderWaitCount = 20000;

}  // namespace

int ClearLog(bool quick) {
  Ui& ui = *platform.ui;
  ui.SetGaugeMax(kClearGaugeMax);
  ui.SetGaugePosition(0);
  ui.PumpMessages();
  if (activePort == nullptr) {
    ui.ShowMessage("COM port access error");
    return kClearNoPort;
  }
  ui.SetBusyCursor(true);
  const uint8_t subCode = quick ? kInfoQuickErase : kInfoFullErase;
  ResetReceive(activePort);
  SendCommandByte(activePort, kMsgDeviceInfo, subCode);
  ui.AppendMemoLine("Clearing log data...");
  if (AwaitResponse(activePort, kMsgAck, kAckWaitCount) != 0) {
    ui.AppendMemoLine("Timeout:No ack!");
    ui.SetBusyCursor(false);
    return kClearNoAck;
  }
  platform.clock->SleepMs(kFirstPauseMs);
  for (uint32_t wait = 0; wait < kCompletionWaits; ++wait) {
    if (AwaitResponse(activePort, ResponseId(subCode), kCompletionWaitCount) == 0) {
      ui.SetGaugePosition(kClearGaugeMax);
      ui.AppendMemoLine("Log data cleared successfully");
      ui.SetBusyCursor(false);
      return kClearDone;
    }
    ui.SetGaugePosition(wait + 1);
    ui.PumpMessages();
    // An unplugged watch will not finish: no point in waiting out the rest
    // of the 98 waits (nearly two minutes).
    if (activePort == nullptr || WatchGone()) break;
  }
  ui.SetGaugePosition(0);
  ui.AppendMemoLine("Time out, Failed to clear data");
  ui.SetBusyCursor(false);
  return kClearNoCompletion;
}

int ClearLogAfterAsking(bool quick) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port error!");
    return kClearNoPort;
  }
  if (!ui.AskYesNo(" Clear log data?")) return kClearDeclined;
  return ClearLog(quick);
}

int RequestSbpHeader() {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port not open Error!");
    return 1;
  }
  SendCommand(activePort, kMsgSbpHeader);
  if (AwaitResponse(activePort, ResponseId(kMsgSbpHeader), kSbpHeaderWaitCount) != 0) {
    ui.ShowMessage("configuration request failed!");
    return 1;
  }
  ui.ShowMessage("SBP 64 bytes header received!");
  return 0;
}

}  // namespace zq37
