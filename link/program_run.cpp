#include "link/program_run.h"

// RunProgram here is the POSIX one (posix_spawnp); Windows has its own in
// program_run_win32.cpp. SplitCommandWords is common.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;
#endif

namespace zq37 {

#ifndef _WIN32
namespace {

// How often the waiting caller gets control back.
constexpr int kPollSliceMs = 20;
// A program asked to stop at the time limit gets this long before it is killed.
constexpr int kTerminateGraceMs = 1000;

using SteadyTime = std::chrono::steady_clock;

// Our environment with the run's variables set or replaced.
std::vector<std::string> ProgramEnvironment(const ProgramRun& run) {
  std::vector<std::string> variables;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : run.environment) {
      replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
    }
    if (!replaced) variables.push_back(entry);
  }
  for (const auto& [name, value] : run.environment) variables.push_back(name + "=" + value);
  return variables;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads what the pipe holds now; false once it is closed.
bool DrainOutput(int fd, std::string& kept) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      const size_t room = kMaxProgramOutput - std::min(kept.size(), kMaxProgramOutput);
      kept.append(chunk, std::min(static_cast<size_t>(n), room));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void Record(int status, ProgramResult& result) {
  if (WIFEXITED(status)) {
    result.outcome = ProgramResult::Outcome::kExited;
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.outcome = ProgramResult::Outcome::kKilled;
    result.signal = WTERMSIG(status);
  }
}

// Stops a program that overran its time: asked first, then killed.
void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  const auto giveUp = SteadyTime::now() + std::chrono::milliseconds(kTerminateGraceMs);
  int status = 0;
  while (SteadyTime::now() < giveUp) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  ProgramResult result;
  if (run.arguments.empty()) {
    result.startError = "no program named";
    return result;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.startError = std::strerror(errno);
    return result;
  }
  const int readEnd = pipeFds[0];
  const int writeEnd = pipeFds[1];
  fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, STDERR_FILENO);
  if (!run.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
  }
  // The program starts with no signal blocked and SIGPIPE at its default,
  // whatever the caller has set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t noSignals;
  sigemptyset(&noSignals);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> arguments = run.arguments;
  std::vector<std::string> variables = ProgramEnvironment(run);
  std::vector<char*> argv = PointersTo(arguments);
  std::vector<char*> envp = PointersTo(variables);
  pid_t pid = 0;
  const int spawnError =
      posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(writeEnd);
  if (spawnError != 0) {
    close(readEnd);
    result.startError = std::strerror(spawnError);
    return result;
  }

  const auto deadline = SteadyTime::now() + std::chrono::milliseconds(run.timeLimitMs);
  bool outputOpen = true;
  for (;;) {
    if (outputOpen) {
      pollfd p{readEnd, POLLIN, 0};
      poll(&p, 1, kPollSliceMs);
      outputOpen = DrainOutput(readEnd, result.output);
    } else {
      usleep(kPollSliceMs * 1000);
    }
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      // What it wrote last is still in the pipe (unless a child of its own
      // holds the pipe open: then only what is there now).
      if (outputOpen) DrainOutput(readEnd, result.output);
      Record(status, result);
      break;
    }
    if (SteadyTime::now() >= deadline) {
      Stop(pid);
      result.outcome = ProgramResult::Outcome::kTimedOut;
      break;
    }
    if (run.whileWaiting) run.whileWaiting();
  }
  close(readEnd);
  return result;
}
#endif

std::vector<std::string> SplitCommandWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;  // a pair of quotes alone makes an (empty) word
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace zq37
