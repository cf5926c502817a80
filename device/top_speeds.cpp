#include "device/top_speeds.h"

#include <cstdio>
#include <filesystem>

#include "device/device_settings.h"
#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"
#include "link/safe_file.h"
#include "link/transfer_stop.h"
#include "link/utf8_path.h"

namespace zq37 {

namespace {

constexpr const char* kSpeedUnitNames[4] = {"KMH", "MPH", "KTS", "BPM"};
// Kept in single precision: the watch's own display rounds with these, and a
// double factor would move some hundredths.
constexpr float kSpeedUnitFactors[3] = {1.0f, 0.6213712f, 0.5399568f};

// 1 cm/s is 0.036 km/h: 36 thousandths.
constexpr float kThousandthsKmhPerCmS = 36.0f;

// Requests 73 and 74 carry no payload and go out as ready-made frames.
constexpr uint8_t kReadTopSpeedsFrame[] = {0xA0, 0xA2, 0x01, 0x00, 0x49, 0x49, 0x00, 0xB0, 0xB3};
constexpr uint8_t kClearTopSpeedsFrame[] = {0xA0, 0xA2, 0x01, 0x00, 0x4A, 0x4A, 0x00, 0xB0, 0xB3};

constexpr uint16_t kReadWait = 2000;
// Clearing rewrites the watch's flash: it takes longer to acknowledge.
constexpr uint16_t kClearWait = 5000;

}  // namespace

int32_t ScaleSpeed(uint16_t speedCmS, uint8_t unit) {
  const float x = static_cast<float>(speedCmS) * kThousandthsKmhPerCmS;
  return static_cast<int32_t>(static_cast<double>(x) *
                              static_cast<double>(kSpeedUnitFactors[unit % 3]));
}

std::string SpeedLine(int rank, uint16_t speedCmS, uint8_t unit) {
  const int32_t v = ScaleSpeed(speedCmS, unit);
  char line[48];
  std::snprintf(line, sizeof line, "%-3d%3d.%02d%s", rank, v / 1000, (v / 10) % 100,
                kSpeedUnitNames[unit & 3]);
  return line;
}

std::string AverageSpeedLine(int rank, uint16_t speedCmS, uint8_t unit, uint8_t speedAvg) {
  return SpeedLine(rank, speedCmS, unit) + "-" + std::to_string(speedAvg) + "S";
}

std::vector<std::string> TopSpeedLines(const TopSpeedLists& lists, uint8_t unit, uint8_t speedAvg) {
  std::vector<std::string> lines;
  lines.push_back("===TOP 10 MAX SPEED===");
  for (int rank = 1; rank <= 10; ++rank)
    lines.push_back(SpeedLine(rank, lists.best[rank - 1], unit));
  lines.push_back("===TOP 10 MAX AVG SPEED===");
  for (int rank = 1; rank <= 10; ++rank)
    lines.push_back(AverageSpeedLine(rank, lists.bestAverage[rank - 1], unit, speedAvg));
  return lines;
}

int DownloadTopSpeeds(const std::string& folder, std::string* why) {
  // A signal meanwhile waits for the file to be settled (the job is short).
  TransferStopScope stopScope;
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port not open Error!");
    return kTopSpeedsNoPort;
  }
  SendReadyFrame(activePort, kReadTopSpeedsFrame, sizeof kReadTopSpeedsFrame);
  if (AwaitResponse(activePort, ResponseId(kMsgReadTopSpeeds), kReadWait) != 0)
    return kTopSpeedsNoAnswer;
  const PayloadReader payload;
  TopSpeedLists lists;
  for (size_t i = 0; i < 10; ++i) {
    // An answer shorter than both lists is no answer: no line of it is shown.
    if (!payload.U16(2 * i, lists.best[i]) || !payload.U16(20 + 2 * i, lists.bestAverage[i]))
      return kTopSpeedsNoAnswer;
  }
  std::string file;
  for (const std::string& line :
       TopSpeedLines(lists, currentSettings.unit, currentSettings.speedAvg)) {
    ui.AppendMemoLine(line);
    file += line + "\r\n";
  }
  const std::string path = folder.empty()
                               ? std::string(kTopSpeedsFileName)
                               : (PathFromUtf8(folder) / kTopSpeedsFileName).string();
  SafeFile out(path);
  std::string reason = WhyFileCannotBeMade(path);
  if (reason.empty() && !(out.Open() && out.Write(file) && out.Commit())) {
    reason = FileErrorReason(out.errorNumber(), path);
  }
  if (!reason.empty()) {
    // The lines are on screen; say why they are not in the file as well,
    // and where the part that was written is.
    const SafeFile::KeptPart kept = out.KeepPartial();
    std::string line = std::string(kTopSpeedsFileName) + " not saved: " + reason + ".";
    if (!kept.path.empty()) {
      line += " " + kept.path + " keeps " + std::to_string(kept.bytes) + " of its " +
              std::to_string(file.size()) + " bytes.";
    }
    ui.AppendMemoLine(line);
    if (why != nullptr) *why = reason;
    return kTopSpeedsNotSaved;
  }
  ui.AppendMemoLine("History Speed saved to ZQ37.SPD");
  return kTopSpeedsDone;
}

int ClearTopSpeeds() {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port not open Error!");
    return kTopSpeedsNoPort;
  }
  if (!ui.AskYesNo(" Clear top 10 speeds?")) return kTopSpeedsDeclined;
  ui.SetBusyCursor(true);
  SendReadyFrame(activePort, kClearTopSpeedsFrame, sizeof kClearTopSpeedsFrame);
  const bool acknowledged = AwaitResponse(activePort, kMsgAck, kClearWait) == 0;
  ui.SetBusyCursor(false);
  if (!acknowledged) {
    ui.ShowMessage("Operation failed!");
    return kTopSpeedsNotCleared;
  }
  ui.ShowMessage("Top 10 Speeds cleared successfully.");
  return kTopSpeedsDone;
}

}  // namespace zq37
