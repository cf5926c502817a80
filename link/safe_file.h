// A file that appears under its name complete or not at all.
//
// Everything the utility writes (logs, exports, images, settings) goes through
// here: the bytes go to a temporary file in the target's folder; Commit
// flushes it to the disk (the file, then the folder) and renames it over the
// target. Until then an older file of that name stays as it was. A writer
// that is neither committed nor kept removes its temporary file.
//
// A job that does not end with the file in its place (the transfer failed or
// was stopped, the disk filled up, the name is taken by a folder) keeps what
// was written as "<name>.partial" (KeepPartial), or drops it (Discard).
//
// Files that can be made again from another file (the exports of a log)
// may skip the flush to the disk: they are still renamed into place only
// when complete, but a power cut soon after may lose them. Waiting for the
// disk costs more than the writing itself for the large ones.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // the rename failed; the target is then unchanged, and what was written
  // waits for KeepPartial or Discard (the destructor discards it).
  bool Commit();

  struct KeptPart {
    std::string path;    // empty when nothing was kept
    uint64_t bytes = 0;  // what the kept file holds, as the disk has it
    std::string error;   // why something written could not be kept
  };
  // Keeps what was written as "<target>.partial", or "<target>.2.partial"
  // and on when one is there (an older piece may hold what the watch no
  // longer has), and leaves the target alone. A file of no more than
  // `ignoredBytes` (a header alone) is dropped instead. The size is read
  // back from the disk: after a failed write it is what the disk took, not
  // what was handed to it.
  KeptPart KeepPartial(uint64_t ignoredBytes = 0);
  // Drops what was written.
  void Discard();

  bool isOpen() const { return file_ != nullptr; }
  size_t bytesWritten() const { return bytesWritten_; }
  const std::string& targetPath() const { return targetPath_; }
  const std::string& error() const { return error_; }
  // The system's error number of the last failure (0 when it had none).
  int errorNumber() const { return errorNumber_; }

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
  int errorNumber_ = 0;
};

// The whole content in one go; false (with *why, if given) on failure.
bool WriteFileSafely(const std::string& path, std::string_view content, std::string* why);

// Why a file could not be made or written at `path`, from the system's error
// number, in words a user can act on: "there is no folder /tmp/nodir", "no
// permission to write in /srv", "/media/card is on a read-only file system",
// "there is a folder of that name", "the disk is full".
std::string FileErrorReason(int errorNumber, const std::string& path);

// Empty when a file can be made at `path`; otherwise why not (as
// FileErrorReason). Tries it for real, beside the name, and leaves nothing.
std::string WhyFileCannotBeMade(const std::string& path);

// "<name>.partial", or "<name>.2.partial" and on up to 99 when one is there;
// empty when all are taken.
std::string FreePartialName(const std::string& name);

}  // namespace zq37
