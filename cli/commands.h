// The commands of the zq37 tool. Each returns the exit status: 0 done,
// 1 failed. Those that talk to the watch get its session, started but not
// yet connected.
#pragma once

#include <string>

#include "cli/watch_session.h"
#include "link/ui.h"

namespace zq37::cli {

int RunIdentify(WatchSession& session);
int RunTable(Ui& ui, const std::string& sbpPath);
int RunPorts(Ui& ui);

struct DownloadOptions {
  std::string fileName;  // empty: the name the connection proposes
  bool sbpHeader = true;
  bool clearAfter = false;  // the quick erase, once the file is on disk
};
int RunDownload(WatchSession& session, const DownloadOptions& options);
// The full erase unless quick; asks first (--yes answers).
int RunClear(WatchSession& session, bool quick);
int RunLogInfo(WatchSession& session);

}  // namespace zq37::cli
