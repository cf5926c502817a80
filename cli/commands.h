// The commands of the zq37 tool. Each runs with the watch's port already
// open as activePort and returns the exit status: 0 done, 1 failed.
#pragma once

#include "link/ui.h"

namespace zq37::cli {

int RunIdentify(Ui& ui);

}  // namespace zq37::cli
