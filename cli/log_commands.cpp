// zq37 download, zq37 clear and zq37 log-info: the "Log Data" page's jobs.
// Each connects as the window does, runs the same operation of the core and
// disconnects. The exit status is 0 only when the job was done: the file is
// safely on disk (and, with --clear, the log erased), the log erased, the
// log area read.
#include "cli/commands.h"
#include "device/connection.h"
#include "device/device_settings.h"
#include "link/platform.h"
#include "logdata/log_area.h"
#include "logdata/log_clear.h"
#include "logdata/log_download.h"

namespace zq37::cli {

int RunDownload(WatchSession& session, const DownloadOptions& options) {
  if (!session.Connect()) return 1;
  DownloadRequest request;
  request.fileName = options.fileName.empty() ? session.ProposedFileName() : options.fileName;
  request.sbpHeader = options.sbpHeader;
  request.autoClear = options.clearAfter;
  request.identity = SbpIdentity{connection.deviceUserName,
                                 static_cast<int32_t>(connection.deviceSerialNo),
                                 currentSettings.logMode, connection.firmwareVersion};
  const DownloadResult result = DownloadLog(request);
  if (result.Succeeded() && options.addToLibrary) {
    AddDownloadToLibrary(*platform.ui, result.savedFile, options.libraryPath);
  }
  if (result.pointsKnown) connection.logPointCount = result.points;
  if (result.LogCleared()) connection.logPointCount = 0;
  session.Disconnect();
  const bool done = result.Succeeded() && (!options.clearAfter || result.LogCleared());
  return done ? 0 : 1;
}

int RunClear(WatchSession& session, bool quick, const ClearCheckOptions& check) {
  if (!session.Connect()) return 1;
  const int result = check.checkLibrary ? ClearAfterLibraryCheck(quick, check.libraryPath)
                                        : ClearLogAfterAsking(quick);
  if (result == kClearDone) connection.logPointCount = 0;
  session.Disconnect();
  return result == kClearDone ? 0 : 1;
}

int RunLogInfo(WatchSession& session) {
  if (!session.Connect()) return 1;
  const int result = ReadLogAreaInfo();
  session.Disconnect();
  return result == 0 ? 0 : 1;
}

}  // namespace zq37::cli
