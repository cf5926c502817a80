// Runs the zq37-sim program as a child process and hands out the path of
// its pseudo-terminal, so that a test or benchmark talks to it through the
// real serial code, in real time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zq37::sim {

class SimProcess {
 public:
  // Starts simProgram with the given options; Path() is empty on failure.
  SimProcess(const std::string& simProgram, const std::vector<std::string>& options);
  ~SimProcess();  // SIGTERM and wait
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::string& Path() const { return path_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

}  // namespace zq37::sim
