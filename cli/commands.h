// The commands of the zq37 tool. Each returns the exit status: 0 done,
// 1 failed. Those that talk to the watch run with its port already open as
// activePort.
#pragma once

#include <string>

#include "link/ui.h"

namespace zq37::cli {

int RunIdentify(Ui& ui);
int RunTable(Ui& ui, const std::string& sbpPath);

}  // namespace zq37::cli
