/*
 * Writes a file through a temporary sibling that is renamed over the target, so the name shows
 * either the old file or the complete new one. Open creates the temporary, Write appends and
 * remembers a failure, and Commit flushes, optionally syncs, closes and renames. After a failed
 * Commit the temporary stays for KeepPartial, which renames it to a free ".partial" name, or for
 * Discard, which removes it. Every failure goes through Fail, which records errno with a message.
 */
#include "link/safe_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "link/utf8_path.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zq37 {

namespace {

// A bare name such as "log.txt" has no parent folder, so "." names the working directory instead.
std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = PathFromUtf8(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// A new file beside the target, with a name no other writer uses.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
#ifdef _WIN32
  // Tries "<target>.tmp0" up to ".tmp99"; only EEXIST moves on to the next number, and any other
  // error gives up at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = target + ".tmp" + std::to_string(attempt);
    // "x": fails when the file exists.
    if (std::FILE* f = std::fopen(tempPath.c_str(), "wbx")) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
#else
  std::string name = target + ".XXXXXX";
  // mkstemp fills in the XXXXXX of name itself and opens the file, so name holds the real path
  // afterwards.
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  // mkstemp makes the file 0600; a log or an export is an ordinary file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  tempPath = name;
  std::FILE* f = fdopen(fd, "wb");
  // On failure the descriptor and the file are removed, so no temporary is left, and errno is
  // restored for the caller's Fail.
  if (f == nullptr) {
    const int saved = errno;
    close(fd);
    unlink(name.c_str());
    tempPath.clear();
    errno = saved;
  }
  return f;
#endif
}

bool SyncFile(std::FILE* f) {
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

// The rename is durable only once the folder's entry is on the disk.
void SyncFolder(const std::string& folder) {
#ifndef _WIN32
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
#else
  (void)folder;
#endif
}

}  // namespace

SafeFile::SafeFile(std::string targetPath, Durability durability)
    : targetPath_(std::move(targetPath)), durability_(durability) {}

SafeFile::~SafeFile() { Discard(); }

bool SafeFile::Open() {
  // A second Open first drops the temporary of the first.
  Discard();
  error_.clear();
  writeFailed_ = false;
  bytesWritten_ = 0;
  file_ = CreateTemporaryBeside(targetPath_, tempPath_);
  if (file_ == nullptr) {
    tempPath_.clear();
    return Fail("cannot create a file in " + FolderOf(targetPath_));
  }
  return true;
}

bool SafeFile::Write(const void* data, size_t size) {
  if (file_ == nullptr || writeFailed_) return false;
  // Cleared so that Fail adds a system reason only when fwrite set one.
  errno = 0;
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) {
    writeFailed_ = true;
    return Fail("cannot write " + tempPath_);
  }
  bytesWritten_ += size;
  return true;
}

bool SafeFile::CloseAndSync() {
  if (file_ == nullptr) {
    errno = 0;
    return Fail("nothing was written");
  }
  // Only the first failure is recorded: once ok is false, the short-circuit skips Fail. The close
  // runs and file_ is cleared even after a failed flush, so the stream is never closed twice.
  bool ok = !writeFailed_;
  errno = 0;
  const bool toDisk = durability_ == Durability::kOnDisk;
  if (std::fflush(file_) != 0 || (toDisk && !SyncFile(file_))) {
    ok = ok && Fail("cannot flush " + tempPath_);
  }
  if (std::fclose(file_) != 0) ok = ok && Fail("cannot close " + tempPath_);
  file_ = nullptr;
  return ok;
}

bool SafeFile::Commit() {
  if (!CloseAndSync()) return false;
  std::error_code ec;
  // tempPath_ survives a failed rename, leaving the closed temporary for KeepPartial or Discard.
  std::filesystem::rename(PathFromUtf8(tempPath_), PathFromUtf8(targetPath_), ec);
  if (ec) {
    // A folder of the target's name refuses the rename with a code that
    // differs between systems; say what is in the way.
    std::error_code ignored;
    errno = std::filesystem::is_directory(PathFromUtf8(targetPath_), ignored) ? EISDIR
                                                                                : ec.value();
    return Fail("cannot rename " + tempPath_ + " to " + targetPath_);
  }
  tempPath_.clear();
  if (durability_ == Durability::kOnDisk) SyncFolder(FolderOf(targetPath_));
  return true;
}

SafeFile::KeptPart SafeFile::KeepPartial(uint64_t ignoredBytes) {
  KeptPart kept;
  if (file_ != nullptr) {
    // A full disk may refuse these too: the size read below tells what stayed.
    std::fflush(file_);
    if (durability_ == Durability::kOnDisk) SyncFile(file_);
    std::fclose(file_);
    file_ = nullptr;
  }
  if (tempPath_.empty()) return kept;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(PathFromUtf8(tempPath_), ec);
  // With ignoredBytes 64, a 64-byte file is removed and a 65-byte one kept; a size that cannot be
  // read also drops the file.
  if (ec || size <= ignoredBytes) {
    Discard();
    return kept;
  }
  const std::string partial = FreePartialName(targetPath_);
  if (partial.empty()) {
    // No system call failed here, so EEXIST gives error_ and errorNumber() a reason.
    errno = EEXIST;
    Fail("no free name for " + targetPath_ + ".partial");
    kept.error = "every name from " + targetPath_ + ".partial to .99.partial is taken";
    Discard();
    return kept;
  }
  std::filesystem::rename(PathFromUtf8(tempPath_), PathFromUtf8(partial), ec);
  if (ec) {
    errno = ec.value();
    Fail("cannot rename " + tempPath_ + " to " + partial);
    kept.error = "cannot name it " + partial + ": " + FileErrorReason(ec.value(), partial);
    Discard();
    return kept;
  }
  tempPath_.clear();
  if (durability_ == Durability::kOnDisk) SyncFolder(FolderOf(partial));
  kept.path = partial;
  kept.bytes = size;
  return kept;
}

void SafeFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!tempPath_.empty()) {
    std::remove(tempPath_.c_str());
    tempPath_.clear();
  }
}

bool SafeFile::Fail(const std::string& what) {
  // errno is saved before the message is built, since building it may change errno; the result is
  // always false, so callers can return it.
  const int saved = errno;
  errorNumber_ = saved;
  error_ = saved != 0 ? what + ": " + std::strerror(saved) : what;
  return false;
}

bool WriteFileSafely(const std::string& path, std::string_view content, std::string* why) {
  SafeFile file(path);
  // Each step runs only when the one before succeeded; on failure the destructor removes the
  // temporary.
  const bool ok = file.Open() && file.Write(content) && file.Commit();
  if (!ok && why != nullptr) *why = file.error();
  return ok;
}

}  // namespace zq37

namespace zq37 {

std::string FileErrorReason(int errorNumber, const std::string& path) {
  const std::string folder = FolderOf(path);
  switch (errorNumber) {
    case ENOENT: {
      // A folder of the system's own (/proc, /sys) exists but makes no
      // new files: creating one there fails as if the folder were missing.
      std::error_code ignored;
      if (std::filesystem::is_directory(PathFromUtf8(folder), ignored)) {
        return "the folder " + folder + " exists but cannot be written";
      }
      return "there is no folder " + folder;
    }
    case ENOTDIR:
      return "a part of " + folder + " is not a folder";
    case EACCES:
    case EPERM:
      return "no permission to write in " + folder;
    case EROFS:
      return folder + " is on a read-only file system";
    case EISDIR:
      return "there is a folder of that name";
    case ENOSPC:
      return "the disk is full";
#ifdef EDQUOT
    case EDQUOT:
      return "the disk quota is used up";
#endif
    case EFBIG:
      return "the file system takes no larger file";
    case 0:
      return "the system gave no reason";
    default:
      return std::strerror(errorNumber);
  }
}

std::string WhyFileCannotBeMade(const std::string& path) {
  std::error_code ignored;
  // A folder at path is tested first, since the trial Open makes its temporary beside the name and
  // would succeed anyway. The trial's destructor removes what Open created.
  if (std::filesystem::is_directory(PathFromUtf8(path), ignored)) {
    return FileErrorReason(EISDIR, path);
  }
  SafeFile trial(path);
  if (trial.Open()) return {};
  return FileErrorReason(trial.errorNumber(), path);
}

std::string FreePartialName(const std::string& name) {
  constexpr int kMaxNumber = 99;
  for (int n = 1; n <= kMaxNumber; ++n) {
    const std::string candidate =
        n == 1 ? name + ".partial" : name + "." + std::to_string(n) + ".partial";
    std::error_code error;
    // n = 1 gives "x.partial" and n = 2 gives "x.2.partial"; a name whose existence cannot be
    // checked is skipped rather than used.
    if (!std::filesystem::exists(PathFromUtf8(candidate), error) && !error) return candidate;
  }
  return {};
}

}  // namespace zq37
