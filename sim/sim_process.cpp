/*
 * Spawns the simulator with its standard output on a pipe and reads the first line as the device
 * path, then closes the pipe. The destructor terminates and reaps the child, and any failure
 * leaves the path empty.
 */
#include "sim/sim_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace zq37::sim {

SimProcess::SimProcess(const std::string& simProgram, const std::vector<std::string>& options) {
  int out[2];
  if (pipe(out) != 0) return;
  std::vector<std::string> words = {simProgram};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // argv points into words, which must stay alive until posix_spawn returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int spawned = posix_spawn(&pid_, simProgram.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets fgets see end of file if the child exits before printing
  // anything.
  close(out[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(out[0]);
    return;
  }
  // The first line the simulator prints is its device path.
  FILE* from = fdopen(out[0], "r");
  char line[512];
  if (from != nullptr && std::fgets(line, sizeof line, from) != nullptr) {
    path_ = line;
    while (!path_.empty() && (path_.back() == '\n' || path_.back() == '\r')) path_.pop_back();
  }
  if (from != nullptr) std::fclose(from);
}

SimProcess::~SimProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

}  // namespace zq37::sim
