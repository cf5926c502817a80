// The serial channel on Windows: a COM port opened with CreateFile and set up
// with the system's mode-string parser (BuildCommDCB) and COMMTIMEOUTS for
// the link's short polling reads.
#pragma once

#include <memory>
#include <string>

#include "link/serial_channel.h"

namespace zq37 {

// The device path of a port name: "COM12" -> "\\.\COM12" (the form that also
// reaches ports above COM9). A name that already is such a path is kept.
std::string Win32DevicePath(const std::string& portName);

#ifdef _WIN32
// Opens the port (e.g. COM3) for exclusive use with the settings text
// "%ld,N,8,1". Null when it cannot be opened; *why (when not null) then says
// why in plain words and what the user can do about it.
std::unique_ptr<SerialChannel> OpenWin32SerialChannel(const std::string& portName,
                                                      const std::string& settings,
                                                      std::string* why);
#endif

}  // namespace zq37
