// The export's output files, written safely: the text goes to a temporary
// file beside the final name and is renamed over it only once it is
// complete. A failed export never leaves a half-written file under the final
// name and never destroys the file of an earlier run.
//
// The files are not synced to the disk before the rename: they are made
// from an SBP log that stays, and can be made again; syncing 100 MB of text
// would double the time of a large export.
//
//   OutputFile f = CreateOutputFile("run.nmea", true);
//   WriteOutputFile(f, text, length);      // as often as needed
//   if (!CloseOutputFile(f)) ...           // f.Error() says why
//
// A file dropped without CloseOutputFile is abandoned: its temporary file
// is removed and the final name is left as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zq37 {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False when the file could not be created (Error() says why).
  bool IsOpen() const { return stream_ != nullptr; }
  const std::string& Path() const { return path_; }
  // Why creating, writing or closing failed; empty while all went well.
  const std::string& Error() const { return error_; }
  // The stream to write to, for writers that take one; null when not open.
  std::FILE* Stream() { return stream_; }

 private:
  friend OutputFile CreateOutputFile(const std::string& path, bool overwrite);
  friend size_t WriteOutputFile(OutputFile& file, const void* data, size_t length);
  friend bool CloseOutputFile(OutputFile& file);
  void Abandon();

  std::FILE* stream_ = nullptr;
  std::string path_;
  std::string temporaryPath_;
  std::string error_;
};

// Starts the file `path`. When a file of that name exists and `overwrite` is
// false, the result is not open; with `overwrite` the old file stays until
// CloseOutputFile replaces it.
OutputFile CreateOutputFile(const std::string& path, bool overwrite);

// Writes unless the file is not open (then returns 0); returns the bytes
// written.
size_t WriteOutputFile(OutputFile& file, const void* data, size_t length);

// Finishes the file: flushed and renamed to its final name. True
// when the complete file now stands under its name; false (and nothing
// changed under the name) when it was not open or any write failed.
bool CloseOutputFile(OutputFile& file);

}  // namespace zq37
