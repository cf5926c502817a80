// zq37 identify: connect as the window does (PC-link mode, sync, firmware,
// settings, logger status, GPS version) and disconnect again. The lines are
// those the window writes to its log.
#include "cli/commands.h"

namespace zq37::cli {

int RunIdentify(WatchSession& session) {
  if (!session.Connect()) return 1;
  session.Disconnect();
  return 0;
}

}  // namespace zq37::cli
