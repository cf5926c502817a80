// The serial channel on POSIX systems: a tty opened raw 8N1 with termios.
#pragma once

#include <memory>
#include <string>

#include "link/serial_channel.h"

namespace zq37 {

// Opens the device at path (e.g. /dev/ttyACM0) for exclusive use with the
// settings text "%ld,N,8,1". Null when it cannot be opened; *why (when not
// null) then says why in plain words and what the user can do about it.
std::unique_ptr<SerialChannel> OpenPosixSerialChannel(const std::string& path,
                                                      const std::string& settings,
                                                      std::string* why);

}  // namespace zq37
