// The commands of the zq37 tool. Each returns the exit status: 0 done,
// 1 failed, 2 wrong usage. Those that talk to the watch get its session,
// which starts when they connect; they check their arguments before that,
// so that wrong usage never wakes the watch (or starts a simulated one).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/watch_session.h"
#include "export/sbp_export.h"
#include "link/ui.h"

namespace zq37::cli {

int RunIdentify(WatchSession& session);
int RunTable(Ui& ui, const std::string& sbpPath);
int RunConvert(Ui& ui, const std::string& sbpPath, const SbpExportOptions& options);
int RunTop10(WatchSession& session, bool clear);
// get [--csv] [SLOT...] | set SLOT LAT,LON | delete SLOT...
int RunPoi(WatchSession& session, const std::vector<std::string>& operands, bool csv);
int RunSettings(WatchSession& session, const std::vector<std::string>& pairs, bool set,
                bool reset);
int RunUserName(WatchSession& session, const std::string& name);
int RunPowerOff(WatchSession& session);
int RunPorts(Ui& ui);
// download | convert [IMAGE] | erase N... | upload [IMAGE]
int RunTracks(Ui& ui, WatchSession& session, const std::vector<std::string>& operands);

// The self-test's options; unset ones keep the values the "Test" page starts with.
struct SelfTestOptions {
  std::optional<std::string> items;  // NAME,NAME,...
  std::optional<std::string> snrMin;
  std::optional<std::string> gpsVersion;
  std::optional<std::string> tsVersion;
  std::optional<std::string> timeout;  // seconds
};
int RunSelfTest(WatchSession& session, const SelfTestOptions& options);
// The names --items takes: the check boxes' captions, blanks as underscores.
std::string SelfTestItemNames();

// "zq37: what" and the hint on standard error: "Try 'zq37 COMMAND --help'."
// once the command is known, "Try 'zq37 --help'." before; returns 2.
int UsageError(const std::string& what);
void SetUsageCommand(const std::string& name);
// Where files go unless an option names a path.
std::string CurrentDirectory();
struct SpeedsOptions {
  bool kmh = false;  // the table's speeds in km/h
  bool csv = false;  // the machine-readable table
  std::optional<std::string> session;  // --session N, as given
  std::vector<std::string> leaveOut;   // each --leave-out FROM/TO, as given
};
int RunSpeeds(Ui& ui, const std::string& sbpPath, const SpeedsOptions& options);
// The rules the speed results follow, as `zq37 speeds --help` states them.
const char* SpeedsHelpDetails();

struct DownloadOptions {
  std::string fileName;  // empty: the name the connection proposes
  bool sbpHeader = true;
  bool clearAfter = false;  // the quick erase, once the file is on disk
  bool addToLibrary = true;  // the saved log goes into the session library
  std::string libraryPath;   // --library; empty: the usual place
};
// The target's folder is checked before the watch is woken.
int RunDownload(Ui& ui, WatchSession& session, const DownloadOptions& options);
// Whether clear first looks for the watch's log in the session library.
struct ClearCheckOptions {
  bool checkLibrary = true;  // off with --yes
  std::string libraryPath;   // --library; empty: the usual place
};
// The full erase unless quick; asks first (--yes answers).
int RunClear(WatchSession& session, bool quick, const ClearCheckOptions& check);
// The erase after asking: the library's question when the watch's log was
// never downloaded here, else the usual one. A kClear code.
int ClearAfterLibraryCheck(bool quick, const std::string& libraryOption);
int RunLogInfo(WatchSession& session);

// zq37 library ACTION ...: the session library.
struct LibraryOptions {
  std::string libraryPath;  // --library; empty: $ZQ37_LIBRARY or the usual place
  std::optional<std::string> from, to, serial, year;
  bool csv = false;
  bool kmh = false;
};
int RunLibrary(Ui& ui, const std::vector<std::string>& operands, const LibraryOptions& options);
extern const char* const kLibraryHelp;
// Adds a log that a download saved to the library, with the log area it came
// from. Its failure is told, never turned into a failed download: the file
// is safely on disk either way.
void AddDownloadToLibrary(Ui& ui, const std::string& savedFile, const std::string& libraryOption);

}  // namespace zq37::cli
