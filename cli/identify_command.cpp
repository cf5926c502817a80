// zq37 identify: bring the watch into PC-link mode, make sure it answers,
// read its firmware version and logger status, and say goodbye. The lines are
// those the window writes to its log while it connects.
#include "cli/commands.h"

#include <cstdio>
#include <string>

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"

namespace zq37::cli {

namespace {

// The watch needs this long after entering PC-link mode before it syncs.
constexpr int32_t kAfterPcLinkMs = 1500;
constexpr size_t kFirmwareChars = 32;
constexpr size_t kUserNameChars = 18;

bool EnterPcLink(Ui& ui) {
  SendCommand(activePort, kMsgEnterPcLink);
  if (AwaitResponse(activePort, kMsgAck, 1600) == 0) {
    ui.AppendMemoLine("Device in MTN mode.");
    return true;
  }
  SendCommand(activePort, kMsgEnterPcLink);
  if (AwaitResponse(activePort, kMsgAck, 1500) == 0) {
    ui.AppendMemoLine("Device in MTN mode..");
    return true;
  }
  ui.AppendMemoLine("USB-MTN Failed !");
  return false;
}

bool Sync(Ui& ui) {
  ResetReceive(activePort);
  ui.AppendMemoLine("Detecting device...");
  for (const char* ok : {"Device sync OK.", "Device sync OK.."}) {
    SendCommand(activePort, kMsgSync);
    if (AwaitResponse(activePort, kMsgAck, 2500) == 0) {
      ui.AppendMemoLine(ok);
      return true;
    }
  }
  ui.AppendMemoLine("Device sync failed!");
  return false;
}

bool QueryIdentity(Ui& ui) {
  ResetReceive(activePort);
  SendCommandByte(activePort, kMsgDeviceInfo, kInfoFirmwareVersion);
  if (AwaitResponse(activePort, ResponseId(kInfoFirmwareVersion), 2000) != 0) {
    ui.AppendMemoLine("FW Query Error:Time Out!");
    return false;
  }
  ui.AppendMemoLine("FW:" + PayloadReader().Text(0, kFirmwareChars) + " ");

  SendCommandByte(activePort, kMsgDeviceInfo, kInfoLoggerStatus);
  if (AwaitResponse(activePort, ResponseId(kInfoLoggerStatus), 2000) != 0) {
    ui.AppendMemoLine("Logger Status Query Error:Time Out!");
    return false;
  }
  const PayloadReader status;
  uint32_t points = 0, capacity = 0, serial = 0;
  status.U32(0, points);
  status.U32(4, capacity);
  status.U32(8, serial);
  const std::string user = status.Text(12, kUserNameChars);
  char line[160];
  std::snprintf(line, sizeof line, "Log points:%d,Max points:%d,Dev sno:%d,User:%s",
                static_cast<int>(points), static_cast<int>(capacity / 32),
                static_cast<int>(serial), user.c_str());
  ui.AppendMemoLine(line);
  return true;
}

void Disconnect(Ui& ui) {
  SendCommand(activePort, kMsgEndConnection);
  SleepPumping(100);
  CloseComPort(activePort);
  activePort = nullptr;
  SleepPumping(100);
  ui.AppendMemoLine("Device disconnected.");
}

}  // namespace

int RunIdentify(Ui& ui) {
  if (!EnterPcLink(ui)) {
    ui.ShowMessage("Open COM port error!");
    return 1;
  }
  platform.clock->SleepMs(kAfterPcLinkMs);
  if (!Sync(ui)) {
    Disconnect(ui);
    ui.ShowMessage("Device not detected, check COM port and try again!");
    return 1;
  }
  const bool identified = QueryIdentity(ui);
  Disconnect(ui);
  if (!identified) {
    ui.ShowMessage("Failed to query configuration");
    return 1;
  }
  return 0;
}

}  // namespace zq37::cli
