/*
 * Connects opening the library to what the user sees. OpenLibraryForUser resolves the path, opens
 * the library, and sends each notice to its place: a moved-aside line as a message and an update
 * line as a memo. AddDownloadToLibrary uses that helper, then adds the saved file together with
 * its download origin. ClearAfterLibraryCheck opens the library on its own and passes
 * ClearLogAfterCheck either the database or null, with the reason.
 */
#include "library/library_hooks.h"

#include "library/clear_check.h"
#include "library/library_add.h"
#include "library/library_location.h"
#include "logdata/log_area.h"

namespace zq37::library {

bool OpenLibraryForUser(Ui& ui, const std::string& option, OpenedLibrary& opened,
                        OpenCheck check) {
  const std::string path = LibraryPath(option);
  // An empty path means no option, variable or home named a place, so nothing is opened.
  if (path.empty()) {
    ui.ShowMessage(std::string("The library has no place: ") + LibraryPlaceHint() +
                   ", or give --library PATH.");
    return false;
  }
  opened = OpenLibrary(path, NowMs(), check);
  // The notices are shown before ok is checked, so a repair is still reported when opening fails
  // afterwards.
  if (!opened.movedAsideNotice.empty()) ui.ShowMessage(opened.movedAsideNotice);
  if (!opened.updatedNotice.empty()) ui.AppendMemoLine(opened.updatedNotice);
  if (!opened.ok) ui.ShowMessage(opened.error);
  return opened.ok;
}

void AddDownloadToLibrary(Ui& ui, const std::string& savedFile, const std::string& option) {
  OpenedLibrary opened;
  if (!OpenLibraryForUser(ui, option, opened)) {
    ui.ShowMessage("The log was saved in " + savedFile +
                   " but not added to the library; add it later with 'zq37 library add " +
                   savedFile + "'.");
    return;
  }
  // The origin carries LogAreaInfo's cyc_start and cyc_blank as the download read them, with the
  // current time.
  const DownloadOrigin origin{LogAreaInfo.cyc_start, LogAreaInfo.cyc_blank, NowMs()};
  const AddedFile added = AddLogFile(opened.db, savedFile, &origin, NowMs());
  switch (added.outcome) {
    case AddOutcome::kAdded:
    case AddOutcome::kReplaced:
      // A download again before a clear holds sessions the library knows.
      ui.AppendMemoLine(added.sessions == 0
                            ? std::string("Added to the library; its sessions were known already.")
                            : "Added to the library: " + std::to_string(added.sessions) +
                                  (added.sessions == 1 ? " session." : " sessions."));
      return;
    case AddOutcome::kKnown:
    case AddOutcome::kMoved:
      ui.AppendMemoLine("The library already holds this log.");
      return;
    case AddOutcome::kNotALog:
    case AddOutcome::kUnreadable:
    case AddOutcome::kFailed:
      // These outcomes fall through to the single failure message below; every other case has
      // already returned.
      break;
  }
  ui.ShowMessage("The log was saved in " + savedFile + " but adding it to the library failed (" +
                 added.error + "); add it later with 'zq37 library add " + savedFile + "'.");
}

int ClearAfterLibraryCheck(Ui& ui, bool quick, const std::string& option) {
  const std::string path = LibraryPath(option);
  // Without a path the clear still goes ahead, with no database and this reason in place of an
  // open error.
  if (path.empty()) return ClearLogAfterCheck(quick, nullptr, "the library has no place (no HOME)");
  OpenedLibrary opened = OpenLibrary(path, NowMs());
  if (!opened.movedAsideNotice.empty()) ui.ShowMessage(opened.movedAsideNotice);
  if (!opened.updatedNotice.empty()) ui.AppendMemoLine(opened.updatedNotice);
  // A library that failed to open passes null with its error, so the clear's own question still
  // follows.
  return ClearLogAfterCheck(quick, opened.ok ? &opened.db : nullptr, opened.error);
}

}  // namespace zq37::library
