#include "logdata/safe_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zq37 {

namespace {

// A taken name for a kept file is followed by numbered ones up to this.
constexpr int kMaxKeepNumber = 99;

std::string SystemError(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// "<stem>.<n><ext>" of path, ext being its last extension in the file-name part.
std::string NumberedName(const std::string& path, int n) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExt ? path.substr(0, dot) : path;
  const std::string ext = hasExt ? path.substr(dot) : std::string();
  return stem + "." + std::to_string(n) + ext;
}

#ifdef _WIN32

int CreateTemp(std::string& path) {
  static unsigned counter = 0;
  const std::string base = path;
  for (int tries = 0; tries < 100; ++tries) {
    path = base + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    const int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}
int WriteSome(int fd, const uint8_t* bytes, size_t n) {
  return _write(fd, bytes, static_cast<unsigned>(n > 1u << 30 ? 1u << 30 : n));
}
bool FlushToDisk(int fd) { return _commit(fd) == 0; }
bool CloseFd(int fd) { return _close(fd) == 0; }
bool ReplaceFile(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
// 1 done, 0 the name is taken, -1 failed.
int MoveIfFree(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) return 1;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? 0 : -1;
}
void FlushFolder(const std::string&) {}  // MOVEFILE_WRITE_THROUGH has done it
bool RemoveFile(const std::string& path) { return _unlink(path.c_str()) == 0; }

#else

int CreateTemp(std::string& path) {
  path += "XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return fd;
  // mkostemp makes the file private; the log gets the mode any new file of
  // the user gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  return fd;
}
int WriteSome(int fd, const uint8_t* bytes, size_t n) {
  return static_cast<int>(write(fd, bytes, n > 1u << 30 ? 1u << 30 : n));
}
bool FlushToDisk(int fd) { return fsync(fd) == 0; }
bool CloseFd(int fd) { return close(fd) == 0; }
bool ReplaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
int MoveIfFree(const std::string& from, const std::string& to) {
  // A hard link fails when the name is taken, so nothing is ever replaced.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 1;
  }
  if (errno == EEXIST) return 0;
  // File systems without hard links: look, then rename (one thread, and the
  // folder is the user's own).
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return 0;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 1 : -1;
}
void FlushFolder(const std::string& folder) {
  // The rename is only durable once the folder's entry is on the disk. File
  // systems that cannot sync a folder refuse; the rename has happened anyway.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

#endif

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

SafeFileWriter::~SafeFileWriter() { Discard(); }

bool SafeFileWriter::Open(const std::string& target) {
  Discard();
  target_ = target;
  error_.clear();
  failed_ = false;
  written_ = 0;
  tempPath_ = target + ".tmp-";
  fd_ = CreateTemp(tempPath_);
  if (fd_ < 0) {
    error_ = SystemError("cannot create a file in the folder", errno);
    tempPath_.clear();
    return false;
  }
  return true;
}

bool SafeFileWriter::Write(const uint8_t* bytes, size_t n) {
  if (fd_ < 0 || failed_) return false;
  while (n > 0) {
    const int done = WriteSome(fd_, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      failed_ = true;
      error_ = SystemError("write failed", done < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += done;
    n -= static_cast<size_t>(done);
    written_ += static_cast<uint64_t>(done);
  }
  return true;
}

bool SafeFileWriter::CloseFile() {
  if (fd_ < 0) return true;
  const bool ok = CloseFd(fd_);
  fd_ = -1;
  if (!ok && error_.empty()) error_ = SystemError("close failed", errno);
  return ok;
}

bool SafeFileWriter::Commit() {
  if (tempPath_.empty()) return false;
  if (failed_) {
    CloseFile();
    return false;
  }
  if (fd_ >= 0 && !FlushToDisk(fd_)) {
    error_ = SystemError("flush to disk failed", errno);
    CloseFile();
    return false;
  }
  if (!CloseFile()) return false;
  if (!ReplaceFile(tempPath_, target_)) {
    error_ = SystemError("rename failed", errno);
    return false;
  }
  tempPath_.clear();
  FlushFolder(FolderOf(target_));
  return true;
}

std::string SafeFileWriter::KeepAs(const std::string& path) {
  if (tempPath_.empty()) return {};
  CloseFile();
  for (int n = 1; n <= kMaxKeepNumber; ++n) {
    const std::string name = n == 1 ? path : NumberedName(path, n);
    const int moved = MoveIfFree(tempPath_, name);
    if (moved == 0) continue;
    if (moved < 0) break;
    tempPath_.clear();
    FlushFolder(FolderOf(name));
    return name;
  }
  // No name could be given: the bytes stay under the temporary name rather
  // than being thrown away.
  std::string kept;
  kept.swap(tempPath_);
  return kept;
}

void SafeFileWriter::Discard() {
  CloseFile();
  if (!tempPath_.empty()) RemoveFile(tempPath_);
  tempPath_.clear();
}

}  // namespace zq37
