// zq37 download, zq37 clear and zq37 log-info: the "Log Data" page's jobs.
// Each connects as the window does, runs the same operation of the core and
// disconnects. The exit status is 0 only when the job was done: the file is
// safely on disk (and, with --clear, the log erased), the log erased, the
// log area read; a download ends with "Saved <path> (<n> points)". A signal
// stops a download between two blocks (see stop_signals.h).
#include <filesystem>

#include "cli/commands.h"
#include "device/connection.h"
#include "device/device_settings.h"
#include "link/platform.h"
#include "logdata/log_area.h"
#include "logdata/log_clear.h"
#include "logdata/log_download.h"
#include "link/safe_file.h"
#include "link/utf8_path.h"

namespace zq37::cli {

int RunDownload(Ui& ui, WatchSession& session, const DownloadOptions& options) {
  // The file's folder first: a name it cannot take is no reason to wake the
  // watch. The proposed name is known only once connected, in this folder.
  if (options.fileName.empty()) {
    const std::string here = CurrentDirectory();
    const std::string why =
        WhyFileCannotBeMade((PathFromUtf8(here) / "zq37-download.sbp").string());
    if (!why.empty()) {
      ui.ShowMessage("Cannot save the log in " + here + ": " + why + ". Give -o FILE.");
      return 1;
    }
  } else if (const std::string why = WhyFileCannotBeMade(options.fileName); !why.empty()) {
    ui.ShowMessage("Create file " + options.fileName + " failed: " + why + ".");
    return 1;
  }
  if (!session.Connect()) return 1;
  DownloadRequest request;
  // The "Saved" line names the file in full, wherever -o put it.
  request.fileName = options.fileName.empty()
                         ? session.ProposedFileName()
                         : (PathFromUtf8(CurrentDirectory()) / PathFromUtf8(options.fileName))
                               .lexically_normal()
                               .string();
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
