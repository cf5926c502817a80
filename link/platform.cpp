#include "link/platform.h"

#include "link/posix_serial_channel.h"

namespace zq37 {

namespace {
SilentUi silentUi;
SteadyClock steadyClock;
}  // namespace

Platform platform{&silentUi, &steadyClock, &OpenPosixSerialChannel};

void UseDefaultPlatform() { platform = Platform{&silentUi, &steadyClock, &OpenPosixSerialChannel}; }

}  // namespace zq37
