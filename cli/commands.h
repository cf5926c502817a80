// The commands of the zq37 tool. Each returns the exit status: 0 done,
// 1 failed. Those that talk to the watch get its session, started but not
// yet connected.
#pragma once

#include <string>
#include <vector>

#include "cli/watch_session.h"
#include "link/ui.h"

namespace zq37::cli {

int RunIdentify(WatchSession& session);
int RunTable(Ui& ui, const std::string& sbpPath);
// Gets every argument after "speeds" and reads them itself.
int RunSpeeds(Ui& ui, const std::vector<std::string>& args);

}  // namespace zq37::cli
