// What the link layer is plugged into: the user interface, the clock and the
// way a port name becomes an open channel. One instance for the program; a
// front end (window, command line, test) fills it in before the first open.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/clock.h"
#include "link/serial_channel.h"
#include "link/ui.h"

namespace zq37 {

// Opens the named port with the settings text ("460800,N,8,1"); null when the
// port cannot be opened. The reason, if any, goes to *why (may be null).
using ChannelOpener = std::function<std::unique_ptr<SerialChannel>(
    const std::string& portName, const std::string& settings, std::string* why)>;

struct Platform {
  Ui* ui;
  Clock* clock;
  ChannelOpener openChannel;
};

extern Platform platform;

// The serial channel of the system the program was built for: the COM port
// API on Windows, termios elsewhere. A ChannelOpener.
std::unique_ptr<SerialChannel> OpenSystemSerialChannel(const std::string& portName,
                                                       const std::string& settings,
                                                       std::string* why);

// The defaults: a silent Ui, the steady clock and the system's serial channel.
void UseDefaultPlatform();

}  // namespace zq37
