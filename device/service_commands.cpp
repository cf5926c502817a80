/*
 * Sends single commands to the watch on activePort: each clears the receive buffer, sends the
 * message, waits for kMsgAck and logs a line through the platform UI. Commands after which the
 * port is of no further use call the caller's disconnect only after the acknowledgement; without
 * one the connection stays. PowerOffAndClearLog chains the caller's log clear, a short pause and
 * the shared power-off step. trackTagClicks is program-wide state that limits how often track tags
 * are invalidated.
 */
#include "device/service_commands.h"

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/platform.h"

namespace zq37 {

uint8_t trackTagClicks = 0;

namespace {

constexpr uint16_t kCommandWait = 2500;
constexpr uint16_t kTrackTagWait = 2000;
constexpr uint8_t kTrackTagClicksAllowed = 3;
// Lets the watch finish writing its flash after a log clear before it is
// switched off.
constexpr int32_t kSettleBeforePowerOffMs = 100;

struct CommandTexts {
  uint8_t id;
  const char* success;
  const char* failure;
};

// Pairs each command with its message id and its two log lines.
CommandTexts TextsOf(ServiceCommand command) {
  switch (command) {
    case ServiceCommand::kNmeaOn:
      return {kMsgNmeaOn, "GPS2VCOM ON...", "GPS2VCOM on set failed!"};
    case ServiceCommand::kNmeaOff:
      return {kMsgNmeaOff, "GPS2VCOM OFF...", "GPS2VCOM off set failed!"};
    case ServiceCommand::kGpsPowerOn:
      return {kMsgGpsPowerOn, "GPS PWR On...", "GPS PWR on failed!"};
    case ServiceCommand::kGpsPowerOff:
      return {kMsgGpsPowerOff, "GPS PWR Off...", "GPS PWR off failed!"};
    case ServiceCommand::kLinkDebug:
      return {kMsgLinkDebug, "REZuze debug flag on ...", "REZuze Debug flag failed!"};
  }
  // A value outside the enum gets id 0 and empty log lines.
  return {0, "", ""};
}

// ResetReceive, the command, its acknowledgement.
bool Acknowledged(uint8_t id) {
  ResetReceive(activePort);
  SendCommand(activePort, id);
  return AwaitResponse(activePort, kMsgAck, kCommandWait) == 0;
}

// The power off itself, on an open port.
int SwitchOff(const Disconnect& disconnect) {
  Ui& ui = *platform.ui;
  ResetReceive(activePort);
  ui.AppendMemoLine("Poweroff device...");
  SendCommand(activePort, kMsgPowerOff);
  if (AwaitResponse(activePort, kMsgAck, kCommandWait) != 0) {
    ui.AppendMemoLine("Device off failed!");
    return kServiceNotAcknowledged;
  }
  ui.AppendMemoLine("Device off OK.");
  // The connection ends only after the watch confirmed it is switching off.
  disconnect();
  ui.AppendMemoLine("Remove USB Cable now.");
  return kServiceDone;
}

}  // namespace

int RunServiceCommand(ServiceCommand command) {
  if (activePort == nullptr) return kServiceNoPort;
  const CommandTexts texts = TextsOf(command);
  const bool ok = Acknowledged(texts.id);
  platform.ui->AppendMemoLine(ok ? texts.success : texts.failure);
  return ok ? kServiceDone : kServiceNotAcknowledged;
}

int ColdStartGps(const Disconnect& disconnect) {
  // The NMEA stream is wanted after the cold start; the cold start is sent
  // even when the watch did not acknowledge the routing.
  RunServiceCommand(ServiceCommand::kNmeaOn);
  // RunServiceCommand sends nothing without a port, and this check then skips the cold start as
  // well.
  if (activePort == nullptr) return kServiceNoPort;
  Ui& ui = *platform.ui;
  if (!Acknowledged(kMsgGpsColdStart)) {
    ui.AppendMemoLine("GPS Cold Start failed!");
    return kServiceNotAcknowledged;
  }
  ui.AppendMemoLine("GPS Cold Start...");
  ui.AppendMemoLine("GPS/NMEA enabled,closing COM port...");
  // The port now carries the NMEA stream, so the connection is handed back.
  disconnect();
  return kServiceDone;
}

int RebootDevice(const Disconnect& disconnect) {
  if (activePort == nullptr) return kServiceNoPort;
  Ui& ui = *platform.ui;
  ResetReceive(activePort);
  ui.AppendMemoLine("Reboot device...");
  SendCommand(activePort, kMsgReboot);
  if (AwaitResponse(activePort, kMsgAck, kCommandWait) != 0) {
    ui.AppendMemoLine("Device reboot failed!");
    return kServiceNotAcknowledged;
  }
  ui.AppendMemoLine("Device reboot OK...");
  ui.AppendMemoLine("Disconnect device...");
  disconnect();
  return kServiceDone;
}

int PowerOffDevice(const Disconnect& disconnect) {
  if (activePort == nullptr) {
    platform.ui->ShowMessage("Com port error!");
    return kServiceNoPort;
  }
  return SwitchOff(disconnect);
}

int PowerOffAndClearLog(const std::function<int()>& clearLog, const Disconnect& disconnect) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port error!");
    return kServiceNoPort;
  }
  clearLog();
  ui.AppendMemoLine("Log cleared.");
  SleepPumping(kSettleBeforePowerOffMs);
  // Something run meanwhile may have closed the connection.
  if (activePort == nullptr) return kServiceNoPort;
  // The log clear's result is not looked at; the power off follows anyway.
  return SwitchOff(disconnect);
}

int InvalidateTrackTags(const std::array<bool, 4>& tracks) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port error!");
    return kServiceNoPort;
  }
  // The count stops at its limit instead of wrapping round to zero, which
  // would let a fourth run of three clicks through.
  if (trackTagClicks <= kTrackTagClicksAllowed) ++trackTagClicks;
  // Clicks one to three send; on the fourth the count reaches 4 and the call returns quietly, and
  // later clicks leave it at 4.
  if (trackTagClicks > kTrackTagClicksAllowed) return kServiceDone;
  ResetReceive(activePort);
  ui.AppendMemoLine("Delete track...");
  int result = kServiceDone;
  // t is both the index and the one-byte payload; one unacknowledged track does not stop the
  // others, but the result reports the failure.
  for (uint8_t t = 0; t < tracks.size(); ++t) {
    if (!tracks[t]) continue;
    SendFrame(activePort, kMsgTrackTagDelete, &t, 1);
    if (AwaitResponse(activePort, kMsgAck, kTrackTagWait) == 0) {
      ui.AppendMemoLine("Inavlid trk tag OK. ");
    } else {
      ui.AppendMemoLine("Invalid trk tag failed!");
      result = kServiceNotAcknowledged;
    }
  }
  return result;
}

}  // namespace zq37
