// zq37 top10 [--clear]: read the watch's two top-ten lists as "Download" of
// "Top 10 Speeds" does, print their 22 lines and write them to ZQ37.SPD in
// the current directory. --clear then empties both lists in the watch (it
// asks first), but only once the lists are safely in the file.
#include "cli/commands.h"
#include "device/top_speeds.h"
#include "link/platform.h"

namespace zq37::cli {

int RunTop10(WatchSession& session, bool clear) {
  if (!session.Connect()) return 1;
  Ui& ui = *platform.ui;
  const int downloaded = DownloadTopSpeeds(CurrentDirectory());
  if (downloaded == kTopSpeedsNoAnswer) ui.ShowMessage("The watch did not send its top speeds.");
  int status = downloaded == kTopSpeedsDone ? 0 : 1;
  if (clear) {
    if (downloaded != kTopSpeedsDone) {
      ui.ShowMessage("The top speeds were not cleared: they are not saved.");
    } else if (ClearTopSpeeds() != kTopSpeedsDone) {
      status = 1;
    }
  }
  session.Disconnect();
  return status;
}

}  // namespace zq37::cli
