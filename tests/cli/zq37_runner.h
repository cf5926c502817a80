// Runs the zq37 program as a user does, for the command-line tests: its
// standard output, standard error and exit status.
//
// Every run gets a settings folder of the tests' own (XDG_CONFIG_HOME, and
// XDG_DATA_HOME for the session library), so that no saved port of the
// user's leaks in and nothing of the tests' is left in the user's. The folder is made on first use and removed, with all
// it holds, when the test process ends.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zq37::test {

struct CliRun {
  int status = -1;  // the exit status; -1 when zq37 did not exit by itself
  std::string out;  // standard output (and standard error, when merged)
  std::string err;  // standard error, when kept apart
};

enum class Stderr { kMerged, kApart, kDropped };

struct Zq37Options {
  // The current folder of the run and its settings folder; empty for the
  // test's current folder and the process's own settings folder.
  std::filesystem::path folder;
  Stderr stderrMode = Stderr::kMerged;
};

// The process's settings folder under the system's temporary folder.
inline const std::filesystem::path& TestConfigHome() {
  struct Folder {
    Folder() {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "zq37-cli-test-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Folder folder;
  return folder.path;
}

inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Runs "zq37 ARGS" through the shell (ARGS may hold redirections).
inline CliRun RunZq37(const std::string& args, const Zq37Options& options = {}) {
  const std::filesystem::path config = options.folder.empty() ? TestConfigHome() : options.folder;
  const std::filesystem::path errPath = config / ("stderr-" + std::to_string(getpid()) + ".txt");
  std::string command;
  if (!options.folder.empty()) command = "cd " + Quoted(options.folder) + " && ";
  command += "XDG_CONFIG_HOME=" + Quoted(config) + " XDG_DATA_HOME=" + Quoted(config) +
             " ZQ37_LIBRARY= " + ZQ37_PROGRAM + " " + args;
  switch (options.stderrMode) {
    case Stderr::kMerged:
      command += " 2>&1";
      break;
    case Stderr::kApart:
      command += " 2>" + Quoted(errPath);
      break;
    case Stderr::kDropped:
      command += " 2>/dev/null";
      break;
  }
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (options.stderrMode == Stderr::kApart) {
    std::ifstream err(errPath);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    err.close();
    std::filesystem::remove(errPath);
  }
  return run;
}

}  // namespace zq37::test
