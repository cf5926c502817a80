// How a program is named and handed its arguments on Windows, where a new
// process gets one command line and splits it into words itself.
//
// Plain text work, no system calls: it builds and is tested everywhere; the
// Windows process runner is its user.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zq37 {

// One argument as the C runtime (and CommandLineToArgvW) reads it back whole:
// quoted when it is empty or holds a blank, tab, line break or quote; inside
// quotes, a quote is escaped with a backslash and the backslashes that stand
// before a quote (or before the closing quote) are doubled. Other characters,
// `&|^<>%` included, mean nothing to that parser and pass as they are.
std::string QuoteWindowsArgument(std::string_view argument);

// The command line for `arguments`: the first is the program's path, always
// quoted (the runtime reads the program's word by quotes alone, without
// backslash escapes, and a path cannot hold a quote); the rest quoted as
// above, separated by blanks.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

struct WindowsProgram {
  std::string path;   // the file to start; empty when `error` says why not
  std::string error;
  // A bare name not found: the folders it was looked for in, in order.
  std::vector<std::string> searched;
};

// Finds the file to start for a program named `name`, as given in an
// argument vector. A name with a folder in it is taken as it stands; a bare
// name is looked for in the absolute folders of `pathVariable` (the PATH
// value, folders separated by ';'), never in the current folder, nor in a
// relative PATH entry that would mean it. A name without an extension gets
// ".exe", then ".com". Batch files (.bat, .cmd) are refused: cmd.exe would
// read their arguments again as commands, so `&` in a file name would run
// what follows it. `isFile` tells whether a path names an existing file.
WindowsProgram FindWindowsProgram(std::string_view name, std::string_view pathVariable,
                                  const std::function<bool(const std::string&)>& isFile);

// The folders to look for `name` in: the PATH value, and for GPSBabel after it
// the folder its installer uses under each Program Files folder given (the
// values of ProgramFiles and ProgramFiles(x86); empty ones are skipped), since
// that installer does not add its folder to PATH.
std::string ProgramSearchPath(std::string_view name, std::string_view pathVariable,
                              const std::vector<std::string>& programFilesFolders);

}  // namespace zq37
