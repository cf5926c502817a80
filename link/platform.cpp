/*
 * Chooses the system's serial opener at compile time and holds the program's one Platform, which
 * starts with a silent UI and the steady clock; UseDefaultPlatform puts those same three back
 * after a front end replaced them.
 */
#include "link/platform.h"

#include "link/posix_serial_channel.h"
#include "link/win32_serial_channel.h"

namespace zq37 {

namespace {
SilentUi silentUi;
SteadyClock steadyClock;
}  // namespace

std::unique_ptr<SerialChannel> OpenSystemSerialChannel(const std::string& portName,
                                                       const std::string& settings,
                                                       std::string* why) {
#ifdef _WIN32
  return OpenWin32SerialChannel(portName, settings, why);
#else
  return OpenPosixSerialChannel(portName, settings, why);
#endif
}

Platform platform{&silentUi, &steadyClock, &OpenSystemSerialChannel};

void UseDefaultPlatform() { platform = Platform{&silentUi, &steadyClock, &OpenSystemSerialChannel}; }

}  // namespace zq37
