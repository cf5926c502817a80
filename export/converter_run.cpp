/*
 * Gives an outside converter a private folder in the working directory, and states in one line why
 * a run did not give its file. ConverterWorkFolder makes a uniquely named folder, links or copies
 * the input into it, and deletes the folder with all its contents on Remove or destruction.
 * WhyRunFailed turns a ProgramResult into a message from its outcome and exit status. WhyNotMade
 * also requires the output file to exist and be non-empty; both quote the program's output through
 * ProgramSaidOnOneLine.
 */
#include "export/converter_run.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "link/utf8_path.h"

namespace zq37 {

namespace fs = std::filesystem;

// AddInput runs only when the folder was made; otherwise Error() already holds the reason.
ConverterWorkFolder::ConverterWorkFolder(const std::string& inputFile) : ConverterWorkFolder() {
  if (Ready()) AddInput(inputFile);
}

ConverterWorkFolder::ConverterWorkFolder() {
#ifdef _WIN32
  // No mkdtemp here: names are tried until one is free (making a folder
  // fails when its name is taken).
  std::random_device random;
  // Tries up to 100 random names. A name that exists gives false with no error, and another is
  // tried; any other error stops at once.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".zq37-gpsbabel-%08x", static_cast<unsigned>(random()));
    std::error_code error;
    if (fs::create_directory(name, error)) {
      path_ = name;
    } else if (error) {
      error_ = error.message();
      return;
    }
  }
  if (path_.empty()) {
    error_ = "no free name for a work folder";
    return;
  }
#else
  // mkdtemp replaces XXXXXX in place and creates the folder in one step.
  char pattern[] = ".zq37-gpsbabel-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error_ = std::strerror(errno);
    return;
  }
  path_ = pattern;
#endif
}

bool ConverterWorkFolder::AddInput(const std::string& inputFile) {
  const fs::path input = PathFromUtf8(inputFile);
  const fs::path inside = path_ / input;
  std::error_code error;
  // A hard link avoids copying. When linking fails, the file is copied, and a successful copy
  // clears error.
  fs::create_hard_link(input, inside, error);
  if (error) fs::copy_file(input, inside, error);
  if (error) {
    error_ = error.message();
    // A failed input leaves no half-prepared folder behind, and Ready() becomes false.
    Remove();
    return false;
  }
  return true;
}

ConverterWorkFolder::~ConverterWorkFolder() { Remove(); }

void ConverterWorkFolder::Remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Errors are ignored so that the destructor never throws.
  fs::remove_all(path_, ignored);
  path_.clear();
}

// E.g. "error:\n  bad file\n" becomes "error:   bad file"; a longer text is cut at 300 characters
// and ends in "...".
std::string ProgramSaidOnOneLine(std::string text) {
  constexpr size_t kMaxChars = 300;
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.size() > kMaxChars) text = text.substr(0, kMaxChars) + "...";
  return text;
}

std::string WhyRunFailed(const std::string& program, const std::string& missingHint,
                         const ProgramResult& result, uint32_t limitMs) {
  const std::string said = ProgramSaidOnOneLine(result.output);
  const std::string saying = said.empty() ? "" : ": " + said;
  switch (result.outcome) {
    case ProgramResult::Outcome::kCannotStart:
      return program + " could not be started (" + result.startError + ")" + missingHint;
    case ProgramResult::Outcome::kTimedOut:
      // limitMs / 1000 truncates, e.g. 90500 ms reads as "90 s".
      return program + " did not finish within " + std::to_string(limitMs / 1000) +
             " s and was stopped";
    case ProgramResult::Outcome::kKilled:
      return program + " was ended by signal " + std::to_string(result.signal) + saying;
    case ProgramResult::Outcome::kExited:
      break;
  }
  // A normal exit with status 0 is success, shown by the empty text.
  if (result.exitStatus != 0) {
    return program + " failed with exit status " + std::to_string(result.exitStatus) + saying;
  }
  return "";
}

std::string WhyNotMade(const std::string& program, const std::string& missingHint,
                       const ProgramResult& result, const fs::path& file, uint32_t limitMs) {
  const std::string failed = WhyRunFailed(program, missingHint, result, limitMs);
  if (!failed.empty()) return failed;
  const std::string said = ProgramSaidOnOneLine(result.output);
  const std::string saying = said.empty() ? "" : ": " + said;
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  // file_size fails on a missing file, which is reported as no file written.
  if (error) return program + " wrote no file" + saying;
  if (size == 0) return program + " wrote an empty file" + saying;
  return "";
}

}  // namespace zq37
