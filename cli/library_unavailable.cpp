// The Windows build of zq37 has no session library: Debian offers no SQLite
// built for mingw-w64, and the library is only an index of the log files,
// which the Windows build downloads, converts and analyses all the same.
#include "cli/commands.h"
#include "logdata/log_clear.h"

namespace zq37::cli {

const char* const kLibraryHelp =
    "Not part of the Windows build of zq37: the session library needs SQLite,\n"
    "which this build does not include. Use the Linux build for it.\n";

int RunLibrary(Ui& ui, const std::vector<std::string>&, const LibraryOptions&) {
  ui.ShowMessage("zq37 library is not part of the Windows build of zq37 (it needs SQLite, "
                 "which this build does not include); use the Linux build for the session "
                 "library.");
  return 1;
}

void AddDownloadToLibrary(Ui&, const std::string&, const std::string&) {}

int ClearAfterLibraryCheck(bool quick, const std::string&) { return ClearLogAfterAsking(quick); }

}  // namespace zq37::cli
