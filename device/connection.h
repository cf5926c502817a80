// Connecting to the watch, identifying it and disconnecting.
//
// The connection state describes the connected watch for every other
// operation; its values outlive a disconnect. ConnectToggle connects when no
// link is up and disconnects otherwise. It reaches the user through the
// platform's Ui and shows what it learns through a ConnectionView, which the
// window implements with its controls and the command-line tool with lines.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace zq37 {

inline constexpr size_t kFirmwareVersionChars = 32;
inline constexpr size_t kDeviceUserNameChars = 18;

struct ConnectionState {
  int linkConnected = 0;
  std::string firmwareVersion;  // at most kFirmwareVersionChars
  std::string deviceUserName;   // at most kDeviceUserNameChars
  uint32_t deviceSerialNo = 0;
  uint32_t logPointCount = 0;
  uint32_t logCapacityBytes = 0;
  int extendedConfig = 0;  // 1: the firmware text has a G; settings use the long record
  // The port of the last connection that passed the device sync; 0 / empty
  // when none did. A port without a COM number is remembered by its path.
  uint8_t savedComNumber = 0;
  std::string savedPortPath;
  uint8_t savedBaudIndex = 0;
  // A connect is reading the watch: its steps leave their failure to the
  // connect's one box at its end.
  bool connecting = false;
};

extern ConnectionState connection;

inline constexpr int kBaudRateCount = 8;
extern const long BaudRateTable[kBaudRateCount];

// What the connection shows while it runs. Every method has a default that
// does nothing, so a front end fills in what it has.
class ConnectionView {
 public:
  virtual ~ConnectionView() = default;
  // Read the settings and show them (the settings page's Read).
  virtual void ReadSettings() {}
  // Serial number, user name and point counts (ShowDeviceInfo).
  virtual void ShowDeviceInfo() {}
  // The serial number is being read: show it as unknown.
  virtual void ShowSerialPending() {}
  virtual void ShowFirmwareVersion(const std::string&) {}
  virtual void ShowGpsVersion(const std::string&) {}
  virtual void SetCaption(const std::string&) {}
  virtual void SetProposedFileName(const std::string&) {}
};

struct ConnectRequest {
  std::string portText;  // as typed or chosen in the port list
  int baudIndex = kBaudRateCount - 1;
  std::string workingDirectory;  // where the proposed log file goes
  // The local time for the proposed file name; the wall clock by default.
  std::function<std::tm()> localTime;
};

// Connects, or disconnects when linkConnected is 1. Afterwards linkConnected
// tells which state the link is in. A connect stops at a Cancel or a signal
// (link/transfer_stop.h) between two requests, or in the middle of a wait:
// the port is closed, the watch let go and one line ("Connect cancelled.")
// says so; no box.
void ConnectToggle(const ConnectRequest& request, ConnectionView& view);

// After an operation: a watch that was unplugged or stopped answering is let
// go (its port closed, the link marked down) and the memo says so, once.
// True when it was; the front end then shows its disconnected controls.
bool ReleaseGoneWatch();

// A connect step's result when a stop was asked for (link/transfer_stop.h):
// no request went out after it, and the step said nothing of a failure.
inline constexpr int kConnectStopped = 6;

// Steps of the connection, each 0 on success, 5 on failure or
// kConnectStopped.
int SyncDevice();
int QueryDeviceInfo(ConnectionView& view);

// The port name that the text of the port list opens: "COM%d" with the low 8
// bits of its number for COMn texts, the text itself (a device path) otherwise.
std::string PortNameToOpen(const std::string& portText);

// "%d(%d%%)" of the logged points and their share of the capacity.
std::string PointsLoggedText(uint32_t points, uint32_t capacityBytes);
// ZQ37 UTIL V1.4Z0104O (000012345::kim)
std::string ConnectedCaption(uint32_t serialNo, const std::string& userName);

// Cuts a comma-separated text: first gets the text up to the first comma,
// third everything after the second comma. Sizes count the NUL, as the
// watch's buffers do: at most size - 1 characters are kept.
void SplitFields(const std::string& text, std::string& first, size_t firstSize, std::string& third,
                 size_t thirdSize);
// The GPS version field of a versions answer; empty while the GPS has not
// reported it ("NIL", "0000", or fewer than three fields).
std::string GpsVersionOf(const std::string& versionsText);

// The local time now.
std::tm WallClockLocalTime();
// Local date "20140131" / "2014-01-31" and time "235959" / "23:59:59".
std::string FormatDateStamp(const std::tm& local, bool withSeparators);
std::string FormatTimeStamp(const std::tm& local, bool withSeparators);
// The user name comes from the watch: in the file name, separators,
// characters no file system takes, control characters and a leading dot
// become "_", so that the file stays in the folder chosen and visible.
std::string FileNamePart(const std::string& text);
// <dir>/kim_000012345_20140131_235959.sbp
std::string ProposedLogFileName(const std::string& directory, const std::string& userName,
                                uint32_t serialNo, const std::tm& local);

}  // namespace zq37
