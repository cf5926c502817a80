// Starting an outside program (the GPS file converter) and waiting for it.
//
// The program gets an argument vector, never a command line for a shell: a
// file name with blanks, quotes, ';' or "$(...)" reaches it as one argument
// and runs nothing. The program is looked up on PATH. The wait is bounded;
// meanwhile the caller's `whileWaiting` runs every few milliseconds, so a
// window keeps repainting. What the program prints (standard output and
// standard error together) is kept, up to kMaxProgramOutput bytes, to tell
// the user why it failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zq37 {

inline constexpr size_t kMaxProgramOutput = 4096;

struct ProgramRun {
  std::vector<std::string> arguments;  // arguments[0] is the program
  // Where the program runs; empty for our own working directory.
  std::string workingDirectory;
  // Variables set (or replaced) in the program's environment; the rest of
  // ours is passed on.
  std::vector<std::pair<std::string, std::string>> environment;
  uint32_t timeLimitMs = 60000;
  std::function<void()> whileWaiting;
};

struct ProgramResult {
  enum class Outcome {
    kExited,       // exitStatus holds its status
    kCannotStart,  // startError says why
    kKilled,       // ended by signal `signal`
    kTimedOut,     // still running at the time limit; it was stopped
  };
  Outcome outcome = Outcome::kCannotStart;
  int exitStatus = -1;
  int signal = 0;
  std::string startError;
  // The program, named without a folder, was looked for in these folders
  // and found in none (filled where the runner searches by itself).
  std::vector<std::string> searchedFolders;
  std::string output;  // its first kMaxProgramOutput bytes

  bool Succeeded() const { return outcome == Outcome::kExited && exitStatus == 0; }
};

ProgramResult RunProgram(const ProgramRun& run);

// Splits a command text into words: blanks separate words, and double
// quotes group blanks into a word and are removed ("a b"c is the word a bc).
std::vector<std::string> SplitCommandWords(const std::string& text);

}  // namespace zq37
