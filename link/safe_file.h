// A file that appears under its name complete or not at all.
//
// Everything the utility writes (logs, exports, images, settings) goes through
// here: the bytes go to a temporary file in the target's folder; Commit
// flushes it to the disk (the file, then the folder) and renames it over the
// target. Until then an older file of that name stays as it was. A writer
// that is neither committed nor kept removes its temporary file.
//
// Files that can be made again from another file (the exports of a log)
// may skip the flush to the disk: they are still renamed into place only
// when complete, but a power cut soon after may lose them. Waiting for the
// disk costs more than the writing itself for the large ones.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace zq37 {

enum class Durability {
  kOnDisk,     // Commit returns once the bytes and the name are on the disk
  kRemakeable  // Commit hands the bytes to the system and renames
};

class SafeFile {
 public:
  explicit SafeFile(std::string targetPath, Durability durability = Durability::kOnDisk);
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Creates the temporary file. False (error() says why) when it cannot.
  bool Open();
  bool Write(const void* data, size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Makes the written bytes the target. False when any write, the flush or
  // the rename failed; the target is then unchanged and the temporary file gone.
  bool Commit();
  // Keeps what was written under another name (e.g. "<name>.partial") and
  // leaves the target alone.
  bool KeepAs(const std::string& path);
  // Drops what was written.
  void Discard();

  bool isOpen() const { return file_ != nullptr; }
  size_t bytesWritten() const { return bytesWritten_; }
  const std::string& targetPath() const { return targetPath_; }
  const std::string& error() const { return error_; }

 private:
  bool CloseAndSync();
  bool Fail(const std::string& what);

  std::string targetPath_;
  Durability durability_;
  std::string tempPath_;
  std::FILE* file_ = nullptr;
  size_t bytesWritten_ = 0;
  bool writeFailed_ = false;
  std::string error_;
};

// The whole content in one go; false (with *why, if given) on failure.
bool WriteFileSafely(const std::string& path, std::string_view content, std::string* why);

}  // namespace zq37
