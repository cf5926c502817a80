#include "device/connection.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "device/version.h"
#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"
#include "link/port_list.h"
#include "link/transfer_stop.h"

namespace zq37 {

ConnectionState connection;

const long BaudRateTable[kBaudRateCount] = {4800,  9600,   19200,  38400,
                                            57600, 115200, 230400, 460800};

namespace {

// The watch needs this long after entering PC-link mode before it syncs.
constexpr int32_t kAfterPcLinkMs = 1500;
constexpr int kGpsVersionAttempts = 4;
// The SplitFields sizes of the versions answer (NUL included).
constexpr size_t kVersionFirstSize = 8;
constexpr size_t kVersionThirdSize = 64;

void Log(const std::string& line) { platform.ui->AppendMemoLine(line); }

// A Cancel or a signal asked the connect to stop: no request goes out after
// it, and a step it cut short says nothing of its own failure.
bool Stopped() { return TransferStopRequested() != StopCause::kNone; }

std::string Printf(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The reason, when there is one, comes before the general hints: it is what
// the user acts on.
void ReportOpenError(const std::string& reason) {
  Ui& ui = *platform.ui;
  ui.SetBusyCursor(false);
  ui.ShowMessage("Open COM port error!");
  ui.AppendMemoLine("Open COM port error!");
  if (!reason.empty()) ui.AppendMemoLine(reason);
  ui.AppendMemoLine("Check if the GPS device is in REZuze mode..");
  ui.AppendMemoLine("Check if the proper com port is selected...");
  ui.AppendMemoLine("Unplug and plug the GPS USB cable again...");
}

// Why the watch did not take PC-link mode on a port that opened.
std::string NoAnswerReason(const std::string& portName) {
  if (WatchGone()) return std::string(kWatchGoneLine) + " (" + portName + ").";
  return portName + " opened, but no watch answered on it: is this the watch's port, and is "
         "the watch switched on?";
}

void ClosePort() {
  CloseComPort(activePort);
  activePort = nullptr;
}

// The identity queries change nothing on the watch: an answer lost or
// garbled on the line is asked for again, a few times.
constexpr int kIdentityQueryAttempts = 3;
constexpr uint16_t kIdentityQueryWait = 2000;

bool AskDeviceInfo(uint8_t subCode) {
  for (int attempt = 0; attempt < kIdentityQueryAttempts && activePort != nullptr && !Stopped();
       ++attempt) {
    SendCommandByte(activePort, kMsgDeviceInfo, subCode);
    if (AwaitResponse(activePort, ResponseId(subCode), kIdentityQueryWait) == 0) return true;
    if (WatchGone()) return false;
  }
  return false;
}

// Command 31, twice at most. True when the watch acknowledged.
bool EnterPcLinkMode() {
  constexpr struct {
    uint16_t wait;
    const char* said;
  } kAttempts[] = {{1600, "Device in MTN mode."}, {1500, "Device in MTN mode.."}};
  for (const auto& attempt : kAttempts) {
    if (Stopped()) return false;
    SendCommand(activePort, kMsgEnterPcLink);
    if (AwaitResponse(activePort, kMsgAck, attempt.wait) == 0) {
      Log(attempt.said);
      return true;
    }
  }
  if (!Stopped()) Log("USB-MTN Failed !");
  return false;
}

// Asks for the GPS receiver's version until it has one, powering the GPS up
// between attempts; the box keeps "NIL" when it never answers. The GPS is
// switched off at the end, and also when the connect is stopped after it was
// switched on: a stop leaves the watch as the connect found it.
void ReadGpsVersion(ConnectionView& view) {
  view.ShowGpsVersion("NIL");
  platform.ui->PumpMessages();
  bool gpsSwitchedOn = false;
  for (int attempt = 0; attempt < kGpsVersionAttempts && !Stopped(); ++attempt) {
    SendCommand(activePort, kMsgVersions);
    if (AwaitResponse(activePort, ResponseId(kMsgVersions), 1500) != 0) continue;
    const std::string version = GpsVersionOf(PayloadReader().Text(0, kRxFrameSize));
    platform.ui->PumpMessages();
    if (!version.empty()) {
      view.ShowGpsVersion(version);
      break;
    }
    if (Stopped()) break;
    SendCommand(activePort, kMsgGpsPowerOn);
    gpsSwitchedOn = true;
    AwaitResponse(activePort, kMsgAck, 1500);
    if (Stopped()) break;
    SendCommand(activePort, kMsgGpsStartStep);
    AwaitResponse(activePort, kMsgAck, 1500);
  }
  if (Stopped() && !gpsSwitchedOn) return;
  SendCommand(activePort, kMsgGpsPowerOff);
  AwaitResponse(activePort, kMsgAck, 150);
}

}  // namespace

bool ReleaseGoneWatch() {
  if (!WatchGone()) return false;
  SayWatchGoneOnce();
  ClosePort();
  connection.linkConnected = 0;
  return true;
}

std::tm WallClockLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

std::string PortNameToOpen(const std::string& portText) {
  const int number = ParsePortNumber(portText);
  if (number > 0) return "COM" + std::to_string(number & 0xFF);
  const size_t begin = portText.find_first_not_of(" \t");
  const size_t end = portText.find_last_not_of(" \t");
  return begin == std::string::npos ? std::string() : portText.substr(begin, end - begin + 1);
}

std::string PointsLoggedText(uint32_t points, uint32_t capacityBytes) {
  const uint32_t maxPoints = capacityBytes / 32;
  // The share is formed in 32 bits, as the watch's own display does.
  const uint32_t percent = maxPoints == 0 ? 0 : points * 100u / maxPoints;
  return std::to_string(points) + "(" + std::to_string(percent) + "%)";
}

std::string ConnectedCaption(uint32_t serialNo, const std::string& userName) {
  return std::string(kTitlePrefix) + kUtilityVersion +
         Printf(" (%09ld::%s)", static_cast<long>(serialNo), userName.c_str());
}

void SplitFields(const std::string& text, std::string& first, size_t firstSize, std::string& third,
                 size_t thirdSize) {
  size_t i = 0;
  first.clear();
  while (i < text.size() && text[i] != ',' && first.size() + 1 < firstSize) first += text[i++];
  if (i < text.size()) ++i;  // the comma
  for (int skipped = 0; i < text.size() && text[i] != ',' && skipped < 30; ++skipped) ++i;
  if (i < text.size() && text[i] == ',') ++i;
  third.clear();
  while (i < text.size() && third.size() + 1 < thirdSize) third += text[i++];
}

std::string GpsVersionOf(const std::string& versionsText) {
  // Fewer than three fields: the GPS has not said its version yet.
  if (std::count(versionsText.begin(), versionsText.end(), ',') < 2) return {};
  std::string first, third;
  SplitFields(versionsText, first, kVersionFirstSize, third, kVersionThirdSize);
  if (third.find("NIL") != std::string::npos || third.find("0000") != std::string::npos) return {};
  return third;
}

std::string FormatDateStamp(const std::tm& t, bool withSeparators) {
  return Printf(withSeparators ? "%04d-%02d-%02d" : "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday);
}

std::string FormatTimeStamp(const std::tm& t, bool withSeparators) {
  return Printf(withSeparators ? "%02d:%02d:%02d" : "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
}

std::string FileNamePart(const std::string& text) {
  // Characters no file system takes in a name (Windows refuses <>:"|?* as
  // well as both separators), control characters, and bytes beyond ASCII,
  // which are no character at all in the watch's 8-bit text.
  constexpr std::string_view kRefused = "/\\<>:\"|?*";
  std::string part = text;
  for (char& c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || kRefused.find(c) != std::string_view::npos) c = '_';
  }
  // A leading dot would make the name "..", or hide the file.
  for (char& c : part) {
    if (c != '.') break;
    c = '_';
  }
  return part;
}

std::string ProposedLogFileName(const std::string& directory, const std::string& userName,
                                uint32_t serialNo, const std::tm& local) {
#ifdef _WIN32
  constexpr char kSeparator = '\\';
#else
  constexpr char kSeparator = '/';
#endif
  std::string dir = directory;
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == kSeparator)) dir.pop_back();
  return dir + kSeparator +
         Printf("%s_%09ld_%s_%s.sbp", FileNamePart(userName).c_str(), static_cast<long>(serialNo),
                FormatDateStamp(local, false).c_str(), FormatTimeStamp(local, false).c_str());
}

int SyncDevice() {
  ResetReceive(activePort);
  Log("Detecting device...");
  for (const char* ok : {"Device sync OK.", "Device sync OK.."}) {
    if (Stopped()) return kConnectStopped;
    SendCommand(activePort, kMsgSync);
    if (AwaitResponse(activePort, kMsgAck, 2500) == 0) {
      Log(ok);
      return 0;
    }
  }
  if (Stopped()) return kConnectStopped;
  Log("Device sync failed!");
  return 5;
}

int QueryDeviceInfo(ConnectionView& view) {
  if (activePort == nullptr) {
    platform.ui->ShowMessage("Com Port Error!");
    return 5;
  }
  ResetReceive(activePort);
  if (!AskDeviceInfo(kInfoFirmwareVersion)) {
    if (Stopped()) return kConnectStopped;
    Log("FW Query Error:Time Out!");
    return 5;
  }
  connection.firmwareVersion = PayloadReader().Text(0, kFirmwareVersionChars);
  Log("FW:" + connection.firmwareVersion + " ");

  if (Stopped()) return kConnectStopped;
  view.ReadSettings();
  if (WatchGone()) return 5;

  if (!AskDeviceInfo(kInfoLoggerStatus)) {
    if (Stopped()) return kConnectStopped;
    Log("Logger Status Query Error:Time Out!");
    return 5;
  }
  // An answer without its three counts is no answer: nothing of the last
  // connection's watch may pass for this one's.
  const PayloadReader status;
  uint32_t points = 0, capacity = 0, serial = 0;
  if (!status.U32(0, points) || !status.U32(4, capacity) || !status.U32(8, serial)) {
    Log("Logger Status Query Error:Time Out!");
    return 5;
  }
  connection.logPointCount = points;
  connection.logCapacityBytes = capacity;
  connection.deviceSerialNo = serial;
  connection.deviceUserName = status.Text(12, kDeviceUserNameChars);
  Log(Printf("Log points:%d,Max points:%d,Dev sno:%d,User:%s",
             static_cast<int>(connection.logPointCount),
             static_cast<int>(connection.logCapacityBytes / 32),
             static_cast<int>(connection.deviceSerialNo), connection.deviceUserName.c_str()));
  return 0;
}

void ConnectToggle(const ConnectRequest& request, ConnectionView& view) {
  Ui& ui = *platform.ui;
  std::string pendingMessage;
  bool syncOk = false;
  const bool wasConnected = connection.linkConnected == 1;
  ui.SetBusyCursor(true);
  const int baudIndex = request.baudIndex >= 0 && request.baudIndex < kBaudRateCount
                            ? request.baudIndex
                            : kBaudRateCount - 1;
  const std::string settings = Printf("%ld,N,8,1", BaudRateTable[baudIndex]);

  auto disconnect = [&] {
    const bool watchGone = WatchGone();
    const bool goneSaid = watchGone && activePort->goneSaid;
    if (activePort != nullptr) SendCommand(activePort, kMsgEndConnection);
    SleepPumping(100);
    ClosePort();
    SleepPumping(100);
    Log("Device disconnected.");
    if (watchGone && !goneSaid) Log(kWatchGoneLine);
    connection.linkConnected = 0;
    ui.SetBusyCursor(false);
    if (watchGone && !wasConnected) {
      // A watch lost while connecting: one box says so, in place of the
      // step's own failure.
      ui.ShowMessage(kWatchGoneMessage);
      return;
    }
    if (!syncOk && !wasConnected) {
      ui.ShowMessage("Device not detected, check COM port and try again!");
    }
    if (!pendingMessage.empty()) ui.ShowMessage(pendingMessage);
  };

  if (wasConnected) {
    disconnect();
    return;
  }

  struct Connecting {
    Connecting() { connection.connecting = true; }
    ~Connecting() { connection.connecting = false; }
  } connecting;
  // A Cancel (or Ctrl-C) ends the connect between two requests and cuts the
  // wait it falls into: a slow or stalled watch cannot hold the user.
  TransferStopScope stopScope;
  StopCutsWaits cutWaits;
  // A stopped connect lets the watch go as a disconnect does (the goodbye
  // once it is in PC-link mode), says so in one line and shows no box: the
  // user asked for it.
  auto endStopped = [&](bool inPcLink) {
    if (inPcLink && !WatchGone()) SendCommand(activePort, kMsgEndConnection);
    ClosePort();
    connection.linkConnected = 0;
    ui.SetBusyCursor(false);
    Log(TransferStopLine("Connect", TransferStopRequested()));
  };
  const std::string portName = PortNameToOpen(request.portText);
  std::string why;
  activePort =
      OpenComPort(portName, settings, &comPortStorage, kRingCapacity, kChunkCapacity, &why);
  if (activePort == nullptr) {
    ReportOpenError(why);
    return;
  }
  connection.linkConnected = 1;

  const bool inPcLink = EnterPcLinkMode();
  if (Stopped()) {
    endStopped(inPcLink);
    return;
  }
  if (!inPcLink) {
    const std::string reason = NoAnswerReason(portName);
    ClosePort();
    connection.linkConnected = 0;
    ReportOpenError(reason);
    return;
  }
  SleepPumping(kAfterPcLinkMs);

  const int synced = Stopped() ? kConnectStopped : SyncDevice();
  if (synced == kConnectStopped) {
    endStopped(true);
    return;
  }
  if (synced != 0) {
    disconnect();
    return;
  }
  const int portNumber = ParsePortNumber(request.portText);
  connection.savedComNumber = static_cast<uint8_t>(portNumber & 0xFF);
  connection.savedPortPath = portNumber > 0 ? std::string() : portName;
  connection.savedBaudIndex = static_cast<uint8_t>(baudIndex);
  syncOk = true;

  view.ShowSerialPending();
  const int queried = QueryDeviceInfo(view);
  if (queried == kConnectStopped) {
    endStopped(true);
    return;
  }
  if (queried != 0) {
    pendingMessage = "Failed to query configuration";
    disconnect();
    return;
  }
  view.ShowDeviceInfo();
  view.SetCaption(ConnectedCaption(connection.deviceSerialNo, connection.deviceUserName));
  view.ShowFirmwareVersion(connection.firmwareVersion);
  connection.extendedConfig = connection.firmwareVersion.find('G') != std::string::npos ? 1 : 0;
  if (connection.extendedConfig == 1 && !Stopped()) view.ReadSettings();

  ReadGpsVersion(view);
  if (Stopped()) {
    endStopped(true);
    return;
  }
  if (WatchGone()) {
    disconnect();
    return;
  }

  const std::tm local = request.localTime ? request.localTime() : WallClockLocalTime();
  view.SetProposedFileName(ProposedLogFileName(request.workingDirectory, connection.deviceUserName,
                                               connection.deviceSerialNo, local));
  ui.SetBusyCursor(false);
  Log("Device connected ");
}

}  // namespace zq37
