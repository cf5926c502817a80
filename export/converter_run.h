// What the export needs around an outside program that makes a file (GPSBabel)
// or edits one (the KML naming helper): a private folder to work in, and the
// reason, in the user's words, why a run did not give the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "link/program_run.h"

namespace zq37 {

// A private folder beside the outputs where a converter writes, so that a
// failed run never leaves a half-written file under the final name or
// destroys the file of an earlier run. It sees the input file under its own
// name.
class ConverterWorkFolder {
 public:
  // An empty folder; the caller writes the converter's input into it.
  ConverterWorkFolder();
  explicit ConverterWorkFolder(const std::string& inputFile);
  ~ConverterWorkFolder();
  ConverterWorkFolder(const ConverterWorkFolder&) = delete;
  ConverterWorkFolder& operator=(const ConverterWorkFolder&) = delete;

  bool Ready() const { return !path_.empty(); }
  // Lets the converter see `inputFile` (a file of ours) under its own name;
  // false when it cannot (Error() says why, and the folder is gone).
  bool AddInput(const std::string& inputFile);
  const std::filesystem::path& Path() const { return path_; }
  const std::string& Error() const { return error_; }

 private:
  void Remove();

  std::filesystem::path path_;
  std::string error_;
};

// The program's words on one line, short enough for the message log.
std::string ProgramSaidOnOneLine(std::string text);

// Why the run of `program` failed ("gpsbabel failed with exit status 1: ..."),
// or empty when it exited with status 0. `missingHint` follows the reason
// when the program could not be started.
std::string WhyRunFailed(const std::string& program, const std::string& missingHint,
                         const ProgramResult& result, uint32_t limitMs);

// Why the run did not make `file` (it failed, or left no file or an empty
// one), or empty when it did.
std::string WhyNotMade(const std::string& program, const std::string& missingHint,
                       const ProgramResult& result, const std::filesystem::path& file,
                       uint32_t limitMs);

}  // namespace zq37
