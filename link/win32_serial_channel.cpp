#include "link/win32_serial_channel.h"

#ifdef _WIN32
#include <windows.h>

#include "link/posix_serial_channel.h"  // ParseLineSettings
#include "link/win32_text.h"
#endif

namespace zq37 {

std::string Win32DevicePath(const std::string& portName) {
  if (portName.rfind("\\\\", 0) == 0) return portName;
  return "\\\\.\\" + portName;
}

#ifdef _WIN32

namespace {

// The link's time-outs. A read returns as soon as the bytes asked for have
// come, otherwise 1 ms after the call (or 2 ms after the last byte) with what
// has come, possibly nothing; a write of n bytes may take 10 + n ms.
constexpr COMMTIMEOUTS kLinkTimeouts = {
    2,   // ReadIntervalTimeout
    0,   // ReadTotalTimeoutMultiplier
    1,   // ReadTotalTimeoutConstant
    1,   // WriteTotalTimeoutMultiplier
    10,  // WriteTotalTimeoutConstant
};

void SetWhy(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

// Errors with which the system answers on a port whose device has gone: an
// unplugged USB adapter (access denied, bad command, not connected, general
// failure), a handle the driver dropped, and, under wine, the error a
// pseudo-terminal whose far side closed gives to a write (not ready).
bool MeansDeviceGone(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_READY:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_BROKEN_PIPE:
      return true;
    default:
      return false;
  }
}

// The system's reason for a failed open, in words a watch owner can act on.
std::string OpenFailure(const std::string& name, DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      return "No such port " + name +
             ": the watch is not plugged in or has another port. Plug the watch in, or pick "
             "another port.";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return name +
             " is busy: another program holds the port (a terminal program, another copy of "
             "this utility). Close it and try again.";
    default:
      return "Cannot open " + name + ": " + SystemErrorText(error) + ".";
  }
}

class Win32SerialChannel final : public SerialChannel {
 public:
  Win32SerialChannel(HANDLE handle, const COMMTIMEOUTS& saved) : handle_(handle), saved_(saved) {}
  Win32SerialChannel(const Win32SerialChannel&) = delete;
  Win32SerialChannel& operator=(const Win32SerialChannel&) = delete;

  ~Win32SerialChannel() override {
    // Leave the port's time-outs as we found them; on a port already gone
    // this fails harmlessly.
    COMMTIMEOUTS saved = saved_;
    SetCommTimeouts(handle_, &saved);
    CloseHandle(handle_);
  }

  int Read(uint8_t* buffer, size_t max) override {
    if (gone_) return -1;
    if (max == 0) return 0;
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(max > MAXDWORD ? MAXDWORD : max);
    if (ReadFile(handle_, buffer, ask, &got, nullptr)) return static_cast<int>(got);
    const DWORD error = GetLastError();
    if (error == ERROR_OPERATION_ABORTED) {
      // A purge cut the read short, or a line error stopped the driver:
      // clear it, the bytes so far still count.
      DWORD errors = 0;
      ClearCommError(handle_, &errors, nullptr);
      return static_cast<int>(got);
    }
    // Anything else means the port is unusable: the link can only treat it
    // as gone, as on POSIX.
    gone_ = true;
    return got > 0 ? static_cast<int>(got) : -1;
  }

  int Write(const uint8_t* data, size_t n) override {
    if (gone_) return 0;
    DWORD sent = 0;
    const DWORD ask = static_cast<DWORD>(n > MAXDWORD ? MAXDWORD : n);
    if (!WriteFile(handle_, data, ask, &sent, nullptr)) {
      // Some far sides cannot be seen to go by reading: a pseudo-terminal
      // under wine keeps answering reads with nothing after its far side has
      // closed, but refuses writes. Reads report the loss from now on.
      if (MeansDeviceGone(GetLastError())) gone_ = true;
    }
    return static_cast<int>(sent);
  }

  void PurgeReceive() override { PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR); }

 private:
  HANDLE handle_;
  COMMTIMEOUTS saved_;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<SerialChannel> OpenWin32SerialChannel(const std::string& portName,
                                                      const std::string& settings,
                                                      std::string* why) {
  // Our own reading of the text first: it names what is wrong with it, where
  // the system's parser only says no.
  LineSettings line;
  if (!ParseLineSettings(settings, &line, why)) return nullptr;

  const std::wstring path = Utf16FromUtf8(Win32DevicePath(portName));
  // Exclusive (no sharing), existing device only, no overlapped I/O.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetWhy(why, OpenFailure(portName, GetLastError()));
    return nullptr;
  }
  auto fail = [&](std::string reason) -> std::unique_ptr<SerialChannel> {
    SetWhy(why, std::move(reason));
    CloseHandle(handle);
    return nullptr;
  };

  // A device path can name any device, or a file: only a serial port has a
  // control block. Checked before anything is written to it.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle, &dcb)) {
    return fail(portName + " is not a serial port: pick the watch's port (such as COM3).");
  }
  COMMTIMEOUTS saved{};
  if (!GetCommTimeouts(handle, &saved)) {
    return fail("Cannot set up " + portName + ": " + SystemErrorText(GetLastError()) + ".");
  }

  const std::wstring mode = Utf16FromUtf8(settings);
  if (!BuildCommDCBW(mode.c_str(), &dcb)) {
    return fail("The port settings \"" + settings + "\" are not a line this system can set.");
  }
  // A binary line without flow control or character replacement: whatever
  // another program left set on the port, each byte of a frame gets through.
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  // Many USB serial adapters send nothing until the host raises DTR.
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(handle, &dcb)) {
    return fail("The driver of " + portName + " refuses the line " + settings + ": " +
                SystemErrorText(GetLastError()) + ". Pick another baud rate.");
  }
  COMMTIMEOUTS link = kLinkTimeouts;
  if (!SetCommTimeouts(handle, &link)) {
    SetCommTimeouts(handle, &saved);
    return fail("Cannot set the time-outs of " + portName + ": " +
                SystemErrorText(GetLastError()) + ".");
  }
  // Bytes the watch sent before we opened (or a previous session left) would
  // look like the start of an answer.
  PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR);
  return std::make_unique<Win32SerialChannel>(handle, saved);
}

#endif

}  // namespace zq37
