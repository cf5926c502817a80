// Writing a file so that a failure never leaves a half-written file under its
// name and never destroys the file that was there before.
//
// The bytes go to a new temporary file in the target's folder (so that the
// final rename stays on one file system and is atomic). Commit pushes the
// file to the disk, renames it over the target and pushes the folder entry to
// the disk too; only then is the new file safe from a power cut. Until then
// an older file of the same name stays whole. A writer that is neither
// committed nor kept removes its temporary file when it goes away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq37 {

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file beside target. False when the folder does
  // not take it; Error() says why.
  bool Open(const std::string& target);
  // Appends n bytes; false (and the writer is spoiled) when they did not all
  // reach the file.
  bool Write(const uint8_t* bytes, size_t n);
  // Flushes the file to the disk, renames it over the target and flushes the
  // folder. False when any step failed; the temporary file then still holds
  // what was written, for KeepAs or Discard.
  bool Commit();
  // Gives what was written the name path, never replacing a file that
  // exists: when path is taken, "<stem>.2<ext>" up to "<stem>.99<ext>" are
  // tried (ext being path's last extension). Returns the name used; when no
  // name could be given, the bytes stay in the temporary file and its name
  // is returned. "" only when nothing had been opened.
  std::string KeepAs(const std::string& path);
  // Removes the temporary file.
  void Discard();

  uint64_t BytesWritten() const { return written_; }
  const std::string& TempPath() const { return tempPath_; }
  const std::string& Error() const { return error_; }

 private:
  bool CloseFile();

  int fd_ = -1;
  bool failed_ = false;
  uint64_t written_ = 0;
  std::string target_;
  std::string tempPath_;
  std::string error_;
};

// The folder part of path ("." when it has none).
std::string FolderOf(const std::string& path);

}  // namespace zq37
