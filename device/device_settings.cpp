#include "device/device_settings.h"

#include "device/connection.h"
#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"
#include "link/transfer_stop.h"

namespace zq37 {

DeviceSettings currentSettings;

namespace {

// Half hours: the offset box runs from -12:00 (index 0) to +13:00 (index 50).
constexpr int kUtcOffsetIndexBias = 24;

// Number of items in each box, in SettingsBox order.
constexpr std::array<int, kSettingsBoxCount> kBoxItemCounts = {4, 16, 3, 51, 60, 64, 2, 2, 2, 4};

// Requests 11 and 15 carry no payload and go out as ready-made frames.
constexpr uint8_t kReadSettingsFrame[] = {0xA0, 0xA2, 0x01, 0x00, 0x0B, 0x0B, 0x00, 0xB0, 0xB3};
constexpr uint8_t kFactoryResetFrame[] = {0xA0, 0xA2, 0x01, 0x00, 0x0F, 0x0F, 0x00, 0xB0, 0xB3};

constexpr uint16_t kSettingsWait = 2000;
constexpr uint16_t kFactoryResetWait = 5000;

int IndexIfListed(int value, SettingsBox box) {
  return value >= 0 && value < kBoxItemCounts[box] ? value : -1;
}

// The value a box selects, or fallback when it selects nothing.
int ValueOf(const SettingsBoxIndices& boxes, SettingsBox box, int fallback) {
  const int index = boxes[box];
  return index >= 0 && index < kBoxItemCounts[box] ? index : fallback;
}

}  // namespace

void DecodeSettingsRecord(const uint8_t* record, bool extended, DeviceSettings& s) {
  s.language = record[0];
  s.utcOffset = static_cast<int8_t>(record[1]);
  s.unit = record[2];
  s.logMode = record[3] >> 4;
  s.minSpeed = record[3] & 0x0F;
  if (!extended) return;
  s.spdGenie = record[4];
  s.speedAvg = record[5];
  s.spdFont = record[6] & 1;
  s.actionSpd = (record[6] >> 1) & 3;
  s.spdHistory = (record[6] >> 4) & 1;
  s.scrollSec = (record[6] >> 5) & 3;
}

size_t EncodeSettingsRecord(const DeviceSettings& s, bool extended,
                            uint8_t out[kLongSettingsSize]) {
  out[0] = s.language;
  out[1] = static_cast<uint8_t>(s.utcOffset);
  out[2] = s.unit;
  out[3] = static_cast<uint8_t>((s.logMode << 4) | (s.minSpeed & 0x0F));
  if (!extended) return kShortSettingsSize;
  out[4] = s.spdGenie;
  out[5] = s.speedAvg;
  out[6] = static_cast<uint8_t>((s.spdFont & 1) | ((s.actionSpd & 3) << 1) |
                                ((s.spdHistory & 1) << 4) | ((s.scrollSec & 3) << 5));
  return kLongSettingsSize;
}

SettingsBoxIndices BoxIndicesOf(const DeviceSettings& s) {
  return {
      IndexIfListed(s.logMode, kBoxLog),
      IndexIfListed(s.minSpeed, kBoxMinSpeed),
      IndexIfListed(s.unit, kBoxUnit),
      IndexIfListed(s.utcOffset + kUtcOffsetIndexBias, kBoxUtcOffset),
      IndexIfListed(s.speedAvg - 1, kBoxSpeedAvg),
      IndexIfListed(s.spdGenie, kBoxSpdGenie),
      IndexIfListed(s.actionSpd, kBoxActionSpd),
      IndexIfListed(s.spdFont, kBoxSpdFont),
      IndexIfListed(s.spdHistory, kBoxHistory),
      IndexIfListed(s.scrollSec, kBoxScrollSec),
  };
}

DeviceSettings SettingsFromBoxes(const SettingsBoxIndices& boxes, bool extended,
                                 const DeviceSettings& current) {
  DeviceSettings s = current;
  s.logMode = static_cast<uint8_t>(ValueOf(boxes, kBoxLog, current.logMode));
  s.minSpeed = static_cast<uint8_t>(ValueOf(boxes, kBoxMinSpeed, current.minSpeed));
  s.unit = static_cast<uint8_t>(ValueOf(boxes, kBoxUnit, current.unit));
  s.utcOffset = static_cast<int8_t>(
      ValueOf(boxes, kBoxUtcOffset, current.utcOffset + kUtcOffsetIndexBias) - kUtcOffsetIndexBias);
  if (!extended) return s;
  s.speedAvg = static_cast<uint8_t>(ValueOf(boxes, kBoxSpeedAvg, current.speedAvg - 1) + 1);
  s.spdGenie = static_cast<uint8_t>(ValueOf(boxes, kBoxSpdGenie, current.spdGenie));
  s.actionSpd = static_cast<uint8_t>(ValueOf(boxes, kBoxActionSpd, current.actionSpd));
  s.spdFont = static_cast<uint8_t>(ValueOf(boxes, kBoxSpdFont, current.spdFont));
  s.spdHistory = static_cast<uint8_t>(ValueOf(boxes, kBoxHistory, current.spdHistory));
  s.scrollSec = static_cast<uint8_t>(ValueOf(boxes, kBoxScrollSec, current.scrollSec));
  return s;
}

int ReadDeviceSettings(bool extended) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port not open Error!");
    return 1;
  }
  SendReadyFrame(activePort, kReadSettingsFrame, sizeof kReadSettingsFrame);
  // A record shorter than the form this firmware keeps is a failed read:
  // RxFrame past its end holds bytes of earlier frames, and values decoded
  // from them would go back to the watch with the next write.
  const size_t wanted = extended ? kLongSettingsSize : kShortSettingsSize;
  if (AwaitResponse(activePort, ResponseId(kMsgReadSettings), kSettingsWait) != 0 ||
      PayloadReader().Size() < wanted) {
    // A watch that went away is said once, by the operation this read is
    // part of (the connect, or the window once the click has ended); a
    // connect ends with one box for whatever stopped it, and a connect the
    // user stopped says only that.
    if (connection.connecting && TransferStopRequested() != StopCause::kNone) return 1;
    if (WatchGone()) SayWatchGoneOnce();
    if (WatchGone() || connection.connecting) {
      ui.AppendMemoLine("Settings read failed!");
      return 1;
    }
    ui.ShowMessage("Settings read failed!");
    return 1;
  }
  DecodeSettingsRecord(&RxFrame[kRxPayloadOffset], extended, currentSettings);
  ui.AppendMemoLine("Settings read successfully.");
  return 0;
}

int WriteDeviceSettings(const DeviceSettings& chosen, bool extended) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage(" Com port not open Error!");
    return 1;
  }
  // The language has no box: what was last read goes back unchanged.
  const uint8_t language = currentSettings.language;
  currentSettings = chosen;
  currentSettings.language = language;
  uint8_t record[kLongSettingsSize];
  const size_t n = EncodeSettingsRecord(currentSettings, extended, record);
  SendFrame(activePort, kMsgWriteSettings, record, static_cast<uint16_t>(n));
  if (AwaitResponse(activePort, kMsgAck, kSettingsWait) != 0) {
    ui.ShowMessage("Settings updated failed!");
    return 1;
  }
  ui.AppendMemoLine("Settings updated successfully.");
  return 0;
}

int FactoryResetSettings() {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port not open Error!");
    return 1;
  }
  SendReadyFrame(activePort, kFactoryResetFrame, sizeof kFactoryResetFrame);
  if (AwaitResponse(activePort, kMsgAck, kFactoryResetWait) != 0) {
    ui.ShowMessage("Factory reset failed,");
    return 1;
  }
  ui.ShowMessage("Settings reset successfully.");
  ui.AppendMemoLine("Settings reset successfully.");
  return 0;
}

}  // namespace zq37
