// The serial channel on POSIX systems: a tty opened raw 8N1 with termios.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "link/serial_channel.h"

#if defined(__unix__) || defined(__APPLE__)
#include <termios.h>
#endif

namespace zq37 {

// What the settings text "%ld,N,8,1" asks of the line.
struct LineSettings {
  long baud = 0;
  char parity = 'N';  // 'N' none, 'E' even, 'O' odd
  int dataBits = 8;   // 5..8
  int stopBits = 1;   // 1 or 2
};

// Reads a settings text such as "460800,N,8,1" (blanks around the fields and
// a lower-case parity letter are accepted). False on anything else, with the
// reason in *why when why is not null; *out is then left as it was.
bool ParseLineSettings(std::string_view text, LineSettings* out, std::string* why);

#if defined(__unix__) || defined(__APPLE__)
// The line as termios describes it: t raw, with the speed, character size,
// parity and stop bits of line, no flow control, reads that never block in
// the driver. False (t untouched) when this system lacks that speed.
bool MakeLineTermios(const LineSettings& line, termios* t, std::string* why);
#endif

// Opens the device at path (e.g. /dev/ttyACM0) for exclusive use with the
// settings text "%ld,N,8,1". Null when it cannot be opened; *why (when not
// null) then says why in plain words and what the user can do about it.
std::unique_ptr<SerialChannel> OpenPosixSerialChannel(const std::string& path,
                                                      const std::string& settings,
                                                      std::string* why);

}  // namespace zq37
