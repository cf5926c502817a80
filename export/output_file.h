// The export's output files, as handles that the writers open, fill and
// close:
//
//   OutputFile f = CreateOutputFile("run.nmea", true);
//   WriteOutputFile(f, text, length);      // as often as needed
//   if (!CloseOutputFile(f)) ...           // f.Error() says why
//
// Each is a SafeFile: the text goes to a temporary file beside the final
// name and replaces it only once complete, so a failed export never leaves
// a half-written file under the final name and never destroys the file of
// an earlier run. A handle dropped without CloseOutputFile is abandoned and
// its temporary file removed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "link/safe_file.h"

namespace zq37 {

class OutputFile {
 public:
  // False when the file could not be created (Error() says why).
  bool IsOpen() const { return file_ != nullptr && file_->isOpen(); }
  const std::string& Path() const { return path_; }
  // Why creating, writing or closing failed; empty while all went well.
  const std::string& Error() const { return error_; }

 private:
  friend OutputFile CreateOutputFile(const std::string& path, bool overwrite);
  friend size_t WriteOutputFile(OutputFile& file, const void* data, size_t length);
  friend bool CloseOutputFile(OutputFile& file);

  std::unique_ptr<SafeFile> file_;
  std::string path_;
  std::string error_;
};

// Starts the file `path`. When a file of that name exists and `overwrite` is
// false, the result is not open; with `overwrite` the old file stays until
// CloseOutputFile replaces it.
OutputFile CreateOutputFile(const std::string& path, bool overwrite);

// Writes unless the file is not open or a write failed before (then returns
// 0); returns the bytes written.
size_t WriteOutputFile(OutputFile& file, const void* data, size_t length);

// Finishes the file: the complete text now stands under its name (true), or
// nothing changed under the name (false: not open, or a write failed).
bool CloseOutputFile(OutputFile& file);

}  // namespace zq37
