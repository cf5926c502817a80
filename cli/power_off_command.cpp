// zq37 power-off: switch the watch off as "Power Off" does; the connection
// ends once the watch has acknowledged.
#include "cli/commands.h"
#include "device/service_commands.h"

namespace zq37::cli {

int RunPowerOff(WatchSession& session) {
  if (!session.Connect()) return 1;
  const int result = PowerOffDevice([&session] { session.Disconnect(); });
  session.Disconnect();
  return result == kServiceDone ? 0 : 1;
}

}  // namespace zq37::cli
