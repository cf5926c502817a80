// zq37: the utility's jobs for scripts and terminals.
//
//   zq37 COMMAND [ARG...] [--port PATH | --simulate] [--yes]   a command for the watch
//   zq37 COMMAND [--] FILE...                                   a command on files
//
// Standard output carries the lines the window writes to its log (or, for a
// command that writes a table, the table alone); message box texts go to
// standard error. Exit status: 0 done, 1 failed, 2 wrong usage.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/version.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/stop_signals.h"
#include "cli/watch_session.h"
#include "cli/windows_console.h"

namespace {

// Windows names its ports COMn, has no pseudo-terminal for a simulated watch
// and no hang-up signal: the help speaks of what works there.
#ifdef _WIN32
constexpr bool kCanSimulate = false;
// The usage line's pieces for the options of commands that talk to the watch.
constexpr const char* kWatchOptionPieces[] = {" [--port COMn]", " [--yes]"};
// Pasted into PrintUsage's section on watch options; a watch command's own --help shows
// kWatchOptionPieces instead.
constexpr const char* kPortOptionHelp =
    "  --port COMn   the watch's COM port, e.g. COM3 (default: the port of the\n"
    "                last good connection, shared with the window; zq37 ports\n"
    "                lists the ports)\n";
// The download command's details, printed after its options by PrintCommandUsage.
constexpr const char* kDownloadDetails =
    "The file is written beside its name and renamed into place when complete; the\n"
    "last line says \"Saved <path> (<n> points)\". A download that does not end with\n"
    "the file in its place keeps what arrived as FILE.partial and says how many log\n"
    "bytes it holds. Ctrl-C stops the transfer at the next block; the exit status\n"
    "is then 130, and --clear does not erase.\n";
#else
// When this is false, main refuses --simulate as wrong usage.
constexpr bool kCanSimulate = true;
// The usage line's pieces for the options of commands that talk to the watch.
constexpr const char* kWatchOptionPieces[] = {" [--port PATH | --simulate]", " [--yes]"};
constexpr const char* kPortOptionHelp =
    "  --port PATH   the watch's serial port, e.g. /dev/ttyACM0 (default: the\n"
    "                port of the last good connection, shared with the window)\n"
    "  --simulate    start a simulated watch on a pseudo-terminal and use it\n";
constexpr const char* kDownloadDetails =
    "The file is written beside its name and renamed into place when complete; the\n"
    "last line says \"Saved <path> (<n> points)\". A download that does not end with\n"
    "the file in its place keeps what arrived as FILE.partial and says how many log\n"
    "bytes it holds. Ctrl-C, SIGTERM or SIGHUP stop the transfer at the next block;\n"
    "the exit status is then 130, 143 or 129, and --clear does not erase.\n";
#endif

using Operands = std::vector<std::string>;
// The command's own options that were given, with their values ("" for an
// option that takes none): flags.count("--clear"), flags.at("-o"); an option
// given again takes the later value there, and `every` keeps them all in
// order (--leave-out may repeat).
struct Flags : std::map<std::string, std::string> {
  // main overwrites the map entry on each repetition but appends here, so "--leave-out A
  // --leave-out B" leaves B in the map and both A and B, in that order, in every.
  std::map<std::string, std::vector<std::string>> every;
};

// One entry per command. main finds it by name, parses its options against `flags`, checks the
// operand count against `operands` and `moreOperands`, then calls `run`; PrintUsage and
// PrintCommandUsage build the help from the same fields.
struct Command {
  const char* name;
  const char* summary;
  // This also decides whether --port, --simulate and --yes are accepted, whether the watch pieces
  // join the usage line, and whether main builds a WatchSession and StopSignals.
  bool talksToWatch;
  // The positional arguments, as the usage line names them; empty for none.
  std::vector<const char*> operands;
  // Commands that talk to the watch get its session; the others get null.
  std::function<int(zq37::Ui&, zq37::cli::WatchSession*, const Operands&, const Flags&)> run;
  // The command's own options with what each does; "-o FILE" takes a value.
  std::vector<std::pair<const char*, const char*>> flags = {};
  // Whether operands beyond the named ones are taken (the command checks them).
  bool moreOperands = false;
  // The usage line's arguments when the operands and options alone do not tell them.
  const char* synopsis = nullptr;
  // What else the command's --help tells (the rules it follows); null for nothing.
  const char* details = nullptr;
};

// The option's name without its value's name ("-o FILE" -> "-o").
std::string FlagName(const char* flag) {
  const std::string text = flag;
  // With no blank, find gives npos and the whole text is kept, so "--clear" stays "--clear".
  return text.substr(0, text.find(' '));
}
// A blank between the option and a value name marks an option that consumes the next argument.
bool FlagTakesValue(const char* flag) { return std::strchr(flag, ' ') != nullptr; }

// The help of selftest's --items, with the names it takes.
const char* SelfTestItemsHelp() {
  // Static, so the pointer from c_str stays valid for the Command table that keeps it; it is built
  // on the first call.
  static const std::string help = "the items to test (default RTC,SFM_ID,M-sensor_ID,"
                                  "G-sensor_ID,Battery,GPS_RMC), any of: " +
                                  zq37::cli::SelfTestItemNames();
  return help.c_str();
}

// Built once on first use; its order is the order of the command list in PrintUsage.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"identify",
       "connect, show the watch's firmware, log points, serial number and user",
       true,
       {},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands&, const Flags&) {
         // main passes a non-null session to every command whose talksToWatch is true.
         return zq37::cli::RunIdentify(*session);
       }},
      {"table",
       "write the point table of an SBP file to standard output as CSV",
       false,
       {"FILE.sbp"},
       [](zq37::Ui& ui, zq37::cli::WatchSession*, const Operands& files, const Flags&) {
         // files[0] exists, because main refuses fewer operands than the one named.
         return zq37::cli::RunTable(ui, files[0]);
       }},
      {"download",
       "copy the watch's log into an SBP file (the name the connection proposes)",
       true,
       {},
       [](zq37::Ui& ui, zq37::cli::WatchSession* session, const Operands&, const Flags& flags) {
         zq37::cli::DownloadOptions options;
         if (flags.count("-o")) options.fileName = flags.at("-o");
         // The header and the library addition are on unless their --no- options are given; the
         // file name stays empty, and RunDownload proposes one, unless -o is given.
         options.sbpHeader = flags.count("--no-header") == 0;
         options.clearAfter = flags.count("--clear") > 0;
         options.addToLibrary = flags.count("--no-library") == 0;
         if (flags.count("--library")) options.libraryPath = flags.at("--library");
         return zq37::cli::RunDownload(ui, *session, options);
       },
       {{"-o FILE", "write the log to FILE instead of <user>_<serial>_<date>_<time>.sbp here"},
        {"--no-header", "leave out the 64-byte header that names the watch"},
        {"--clear", "erase the watch's log once the file is safely on disk"},
        {"--no-library", "do not add the log to the session library"},
        {"--library PATH", "the session library to add it to (see zq37 library --help)"}},
       false,
       nullptr,
       kDownloadDetails},
      {"clear",
       "erase the watch's log (asks first, unless --yes; says when it was never downloaded)",
       true,
       {},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands&, const Flags& flags) {
         zq37::cli::ClearCheckOptions check;
         // --yes is not one of clear's own options, but main copies it into flags before running,
         // so giving it turns the library check off.
         check.checkLibrary = flags.count("--yes") == 0;
         if (flags.count("--library")) check.libraryPath = flags.at("--library");
         return zq37::cli::RunClear(*session, flags.count("--quick") > 0, check);
       },
       {{"--quick", "the quick erase that follows a download, not the full one"},
        {"--library PATH", "the session library that tells what was downloaded"}}},
      {"log-info",
       "show where the watch keeps its log and how much it holds",
       true,
       {},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands&, const Flags&) {
         return zq37::cli::RunLogInfo(*session);
       }},
      {"top10",
       "read the ten best speeds and average speeds into ZQ37.SPD",
       true,
       {},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands&, const Flags& flags) {
         // This --clear empties the watch's two top-ten lists, not its log.
         return zq37::cli::RunTop10(*session, flags.count("--clear") > 0);
       },
       {{"--clear", "then empty both lists in the watch (asks first, unless --yes)"}}},
      {"poi",
       "read, write or delete the watch's points of interest (slots 1 to 4)",
       true,
       {},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands& operands,
          const Flags& flags) {
         // moreOperands is true here, so the operands arrive unchecked and are left for RunPoi.
         return zq37::cli::RunPoi(*session, operands, flags.count("--csv") > 0);
       },
       {{"--csv",
         "get: machine-readable rows slot,latitude,longitude (empty cells for an "
         "empty slot)"}},
       true,
       "get [--csv] [SLOT...] | set SLOT LAT,LON | delete SLOT...",
       "get prints \"POI#<slot>: <latitude>,<longitude>\" in degrees for each slot, or\n"
       "\"POI#<slot>: empty\" for a slot that holds no point.\n"},
      {"settings",
       "show the watch's settings, change some (--set) or reset them (--reset)",
       true,
       {},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands& pairs, const Flags& flags) {
         // The NAME=VALUE pairs arrive as operands, since moreOperands is true.
         return zq37::cli::RunSettings(*session, pairs, flags.count("--set") > 0,
                                       flags.count("--reset") > 0);
       },
       {{"--set", "write the settings named NAME=VALUE (e.g. GMT=+13:00 logging=smart)"},
        {"--reset", "reset them to the factory values (asks first, unless --yes)"}},
       true,
       "[--set NAME=VALUE... | --reset]"},
      {"username",
       "write the watch's user name (1 to 15 characters, blanks left out)",
       true,
       {"NAME"},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands& name, const Flags&) {
         // name[0] exists, since NAME is a required operand; extra operands are refused because
         // moreOperands is false.
         return zq37::cli::RunUserName(*session, name[0]);
       }},
      {"selftest",
       "run the production self-test; exit status 0 only when every item passed",
       true,
       {},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands&, const Flags& flags) {
         zq37::cli::SelfTestOptions options;
         // Copies only the options that were given, so an absent one leaves its optional empty.
         const auto take = [&](const char* flag, std::optional<std::string>& into) {
           if (flags.count(flag)) into = flags.at(flag);
         };
         take("--items", options.items);
         take("--snr-min", options.snrMin);
         take("--gps-version", options.gpsVersion);
         take("--ts-version", options.tsVersion);
         take("--timeout", options.timeout);
         return zq37::cli::RunSelfTest(*session, options);
       },
       {{"--items NAME,...", SelfTestItemsHelp()},
        {"--snr-min N", "the weakest best-satellite SNR that passes GPS_SNR (default 40)"},
        {"--gps-version TEXT",
         "fail unless the GPS version contains TEXT (needs GPS_RMC; "
         "without it the version is shown against 0 and does not count)"},
        {"--ts-version TEXT",
         "fail unless the touch-sensor version contains TEXT (needs "
         "GPS_RMC or Touch_Keys; without it: shown against 1)"},
        {"--timeout SECONDS", "wait for the result this long, 6 to 65 (default 12)"}},
       false,
       nullptr,
       "The verdict is PASS only when every item passes and, with --gps-version or\n"
       "--ts-version, the version check passes too: its line \"Version check: PASS\"\n"
       "or \"Version check: FAIL (...)\" stands beside the items and says why.\n"},
      {"power-off",
       "switch the watch off",
       true,
       {},
       [](zq37::Ui&, zq37::cli::WatchSession* session, const Operands&, const Flags&) {
         return zq37::cli::RunPowerOff(*session);
       }},
      {"speeds",
       "the speedsurfing results of an SBP file (2 s, 5 x 10 s, 500 m, alpha...)",
       false,
       {"FILE.sbp"},
       [](zq37::Ui& ui, zq37::cli::WatchSession*, const Operands& files, const Flags& flags) {
         zq37::cli::SpeedsOptions options;
         options.kmh = flags.count("--kmh") > 0;
         options.csv = flags.count("--csv") > 0;
         if (flags.count("--session")) options.session = flags.at("--session");
         // every keeps each FROM/TO that was given, whereas the map entry would hold only the
         // last.
         if (flags.count("--leave-out")) options.leaveOut = flags.every.at("--leave-out");
         return zq37::cli::RunSpeeds(ui, files[0], options);
       },
       {{"--kmh", "speeds in km/h (default: knots)"},
        {"--csv",
         "machine-readable: one row per result of each session and per best "
         "(the columns below)"},
        {"--session N",
         "only session N (1 is the first; a session ends where the log "
         "stops for more than an hour)"},
        {"--leave-out FROM/TO",
         "leave the fixes from FROM to TO (UTC, as printed) out of the results, as if the "
         "log did not hold them; may repeat"}},
       false,
       nullptr,
       zq37::cli::SpeedsHelpDetails()},
      {"convert",
       "convert an SBP file to NMEA, PLT, CSV, GPX and KML files here",
       false,
       {"FILE.sbp"},
       [](zq37::Ui& ui, zq37::cli::WatchSession*, const Operands& files, const Flags& flags) {
         zq37::SbpExportOptions options;
         options.splitSbp = flags.count("--split") > 0;
         // Track splitting is on by default and is turned off only by --no-track-split.
         options.splitTrack = flags.count("--no-track-split") == 0;
         options.openKml = flags.count("--open") > 0;
         return zq37::cli::RunConvert(ui, files[0], options);
       },
       {{"--split", "cut the log into FILE_X000.SBP, ... at gaps of over an hour instead"},
        {"--no-track-split", "keep one GPX/KML track across gaps of over an hour"},
        {"--open", "open the KML file with the desktop's viewer"}}},
      {"tracks",
       "the ZQ19 watch's four tracks: download, convert, erase or upload them",
       true,
       {},
       [](zq37::Ui& ui, zq37::cli::WatchSession* session, const Operands& operands, const Flags&) {
         return zq37::cli::RunTracks(ui, *session, operands);
       },
       {},
       true,
       "download | convert [IMAGE] | erase N... | upload [IMAGE]",
       "download  read the 64 KB track memory into ZQ19_TRK_64KB.bin here, then\n"
       "          convert it\n"
       "convert   write TRK<t>_<hhmmss>.NMEA (t = 0 for track 1) and its .gpx and .kml\n"
       "          for each track of IMAGE (default ZQ19_TRK_64KB.bin) that has points;\n"
       "          needs no watch\n"
       "erase     delete the tracks numbered 1 to 4, then download and convert again\n"
       "upload    write IMAGE (default ZQ19_TRK_64KB_X.BIN) into the watch, replacing\n"
       "          all four tracks\n"},
      {"library",
       "the session library: every log's sessions, results and personal bests",
       false,
       {"ACTION"},
       [](zq37::Ui& ui, zq37::cli::WatchSession*, const Operands& operands, const Flags& flags) {
         zq37::cli::LibraryOptions options;
         const auto take = [&](const char* flag, std::optional<std::string>& into) {
           if (flags.count(flag)) into = flags.at(flag);
         };
         // The library options are passed on whatever the action; RunLibrary gets all the
         // operands, with the action first.
         if (flags.count("--library")) options.libraryPath = flags.at("--library");
         take("--from", options.from);
         take("--to", options.to);
         take("--serial", options.serial);
         take("--year", options.year);
         options.csv = flags.count("--csv") > 0;
         options.kmh = flags.count("--kmh") > 0;
         return zq37::cli::RunLibrary(ui, operands, options);
       },
       {{"--library PATH", "the library file (default: $ZQ37_LIBRARY, else the usual place)"},
        {"--from DATE", "list: sessions that start on or after DATE"},
        {"--to DATE", "list: sessions that start on or before DATE"},
        {"--serial N", "list: sessions of the watch with this serial number"},
        {"--year YYYY", "best: the bests of that year"},
        {"--csv", "list, best: machine-readable"},
        {"--kmh", "list, best: speeds in km/h (default: knots)"}},
       true,
       "add PATH... | list | best | note ID TEXT | leave-out ID [FROM/TO...] | forget ID|FILE | "
       "check [OPTIONS]",
       zq37::cli::kLibraryHelp},
      {"ports",
       "list the serial ports: what is behind each and whether you may open it",
       false,
       {},
       [](zq37::Ui& ui, zq37::cli::WatchSession*, const Operands&, const Flags&) {
         return zq37::cli::RunPorts(ui);
       }},
  };
  return commands;
}

// Written to standard error when zq37 is run with no arguments (exit 2), and to standard output
// for --help (exit 0).
void PrintUsage(FILE* to) {
  std::fprintf(to,
               "Usage: zq37 COMMAND [OPTIONS]\n"
               "       zq37 COMMAND --help | zq37 --help | zq37 --version\n\n"
               "Commands:\n");
  // %-10s pads the names so that the summaries start in one column.
  for (const Command& c : Commands()) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
  // kPortOptionHelp differs by platform, so the Windows help leaves out --simulate.
  std::fprintf(to,
               "\nOptions of commands that talk to the watch:\n%s"
               "  --yes         answer Yes to every question (otherwise asked at a\n"
               "                terminal, and No when there is none)\n",
               kPortOptionHelp);
}

// Help lines fit a terminal of 80 columns.
constexpr size_t kHelpWidth = 79;

// The words of `pieces` after `first`, wrapped at kHelpWidth; continued
// lines begin with `indent` blanks. A piece is never cut.
std::string Wrapped(std::string first, const std::vector<std::string>& pieces, size_t indent) {
  // Breaks before a piece only when the line would pass 79 columns and holds something other than
  // blanks. As a result, a piece is never split, a piece longer than the width stands on a line of
  // its own, and an empty or all-blank start never becomes a line by itself. At a break the piece
  // loses its leading blanks. For example, with `first` "Usage: zq37 poi" and indent 16, an
  // overflowing piece begins the next line at column 16.
  std::string text;
  std::string line = std::move(first);
  for (const std::string& piece : pieces) {
    if (line.size() + piece.size() > kHelpWidth && line.find_first_not_of(' ') < line.size()) {
      text += line + "\n";
      line = std::string(indent, ' ') + piece.substr(piece.find_first_not_of(' '));
    } else {
      line += piece;
    }
  }
  // The last line is always ended, even when no piece was added.
  return text + line + "\n";
}

// The words of text, each with the blank before it.
std::vector<std::string> Words(const std::string& text) {
  // Splits at each blank and keeps the blank with the word after it, so joining the words gives
  // the text back: " write the file" gives " write", " the", " file".
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find(' ', at + 1);
    words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end;
  }
  return words;
}

// Prints a command's --help: the usage line, the wrapped summary, each option with its wrapped
// help, and then the details.
void PrintCommandUsage(const Command& c) {
  // The usage line, wrapped between its arguments (each watch option whole).
  std::vector<std::string> arguments;
  // Each operand and each option becomes one piece, an option in brackets; a synopsis replaces
  // both, split into words, and the watch pieces follow in either case.
  for (const char* operand : c.operands) arguments.push_back(std::string(" ") + operand);
  for (const auto& [flag, help] : c.flags) arguments.push_back(std::string(" [") + flag + "]");
  if (c.synopsis != nullptr) arguments = Words(std::string(" ") + c.synopsis);
  if (c.talksToWatch) {
    for (const char* piece : kWatchOptionPieces) arguments.push_back(piece);
  }
  // Continued lines start one column after "Usage: zq37 NAME", under the text of the first
  // argument.
  const std::string usage = std::string("Usage: zq37 ") + c.name;
  // The summary is wrapped from column 0, on the lines below the usage line.
  std::printf("%s\n%s", Wrapped(usage, arguments, usage.size() + 1).c_str(),
              Wrapped("", Words(c.summary), 0).c_str());
  if (!c.flags.empty()) std::printf("\nOptions:\n");
  constexpr size_t kHelpColumn = 21;  // "  " and the option in 18 columns and " "
  for (const auto& [flag, help] : c.flags) {
    char option[64];
    // The padded option starts the line, and continued help lines begin at kHelpColumn, under the
    // help text of the first line; an option of 18 characters or more pushes its help further
    // right.
    std::snprintf(option, sizeof option, "  %-18s", flag);
    std::printf("%s", Wrapped(option, Words(std::string(" ") + help), kHelpColumn).c_str());
  }
  if (c.details != nullptr) std::printf("\n%s", c.details);
}

// The command's own option that argument names, or null.
const char* FlagOf(const Command& c, const std::string& argument) {
  // Compares the whole argument with the option's name, so "-o" matches "-o FILE", but "-o=x" and
  // "--cle" do not.
  for (const auto& [flag, help] : c.flags) {
    if (argument == FlagName(flag)) return flag;
  }
  return nullptr;
}

using zq37::cli::UsageError;

// A negative number ("-33.5,18.4") is an argument, never an option.
bool LooksLikeOption(const std::string& a) {
  // Only a digit right after the dash makes an argument: "-33.5" is an operand, while "-", "-o"
  // and "--" count as options.
  return !a.empty() && a[0] == '-' && !(a.size() > 1 && a[1] >= '0' && a[1] <= '9');
}

}  // namespace

int main(int argc, char** argv) {
  zq37::cli::UseUtf8Console();
  // argv[0], the program's path, is left out.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(stderr);
    return 2;
  }
  // Only the first argument is checked here; after a command name, --help gives that command's
  // help.
  if (args[0] == "--help" || args[0] == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("%s%s\n", zq37::kTitlePrefix, zq37::kUtilityVersion);
    return 0;
  }

  // When no name matches, command stays null and the name is reported as unknown.
  const Command* command = nullptr;
  for (const Command& c : Commands()) {
    if (args[0] == c.name) command = &c;
  }
  // The value of UsageError becomes the exit status.
  if (command == nullptr) return UsageError("unknown command '" + args[0] + "'");
  zq37::cli::SetUsageCommand(command->name);

  std::string port;
  bool simulate = false;
  bool yes = false;
  Operands operands;
  Flags flags;
  bool optionsEnded = false;  // after "--", a file name may begin with "-"
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Once "--" has been seen, every later argument, even "--help", is an operand.
    if (optionsEnded || !LooksLikeOption(a)) {
      operands.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      PrintCommandUsage(*command);
      return 0;
    } else if (const char* flag = FlagOf(*command, a)) {
      std::string value;
      if (FlagTakesValue(flag)) {
        // The next argument is taken as the value even when it begins with "-", so "-o -x" writes
        // to a file named "-x".
        if (i + 1 >= args.size()) return UsageError(std::string(flag) + ": the value is missing");
        value = args[++i];
      }
      // The value is "" for options that take none, so flags.count tests whether one was given.
      flags[a] = value;
      flags.every[a].push_back(value);
    } else if (!command->talksToWatch) {
      return UsageError("unknown option '" + a + "' for " + command->name);
    } else if (a == "--port") {
      if (i + 1 >= args.size()) return UsageError("--port needs a path");
      // --port takes the next argument whatever it looks like.
      port = args[++i];
    } else if (a.rfind("--port=", 0) == 0) {
      port = a.substr(std::strlen("--port="));
    } else if (a == "--simulate") {
      if (!kCanSimulate) {
        return UsageError(
            "--simulate needs a pseudo-terminal, which Windows does not have; give --port COMn "
            "(zq37 ports lists the ports)");
      }
      simulate = true;
    } else if (a == "--yes" || a == "-y") {
      yes = true;
    } else {
      return UsageError("unknown option '" + a + "' for " + command->name);
    }
  }
  // Names the first missing operand; "zq37 table" alone says "table needs FILE.sbp".
  if (operands.size() < command->operands.size()) {
    return UsageError(std::string(command->name) + " needs " +
                      command->operands[operands.size()]);
  }
  // Names the first surplus operand.
  if (operands.size() > command->operands.size() && !command->moreOperands) {
    return UsageError("unexpected argument '" + operands[command->operands.size()] + "' for " +
                      command->name);
  }
  // The two may come in any order; only the combination is refused, and only once the whole line
  // has been read.
  if (simulate && !port.empty()) return UsageError("give --port or --simulate, not both");

  // A command that asks may skip what only serves the question.
  if (yes) flags["--yes"] = "";
  zq37::cli::CliUi ui(yes);
  // Any command that has a --csv option sends its log lines to standard error when --csv is given,
  // so that standard output holds the table alone.
  if (flags.count("--csv")) ui.SendLogToStandardError();
  // Commands on files run here, with no session and no signal handling.
  if (!command->talksToWatch) return command->run(ui, nullptr, operands, flags);
  // A signal stops a transfer at its next block; the watch is let go before
  // the program ends.
  zq37::cli::StopSignals stopSignals;
  // The block ends the session before the stop status is read below, while stopSignals is still
  // alive.
  int status = 0;
  {
    // The command starts the session when it connects, after checking its arguments.
    zq37::cli::WatchSession session(ui, port, simulate);
    status = command->run(ui, &session, operands, flags);
    // The disconnect (the command's, or the session's at its end) says so.
    if (session.WatchWentAway()) status = 1;
  }
  // A stopping signal's status (130, 143 or 129, as the help says) replaces the command's status;
  // zero means that no signal came.
  if (const int stopped = zq37::cli::StopSignals::ExitStatus()) return stopped;
  return status;
}
