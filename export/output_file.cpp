#include "export/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace zq37 {

namespace {

// The permissions a plain new file gets: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      path_(std::move(other.path_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      error_(std::move(other.error_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    stream_ = std::exchange(other.stream_, nullptr);
    path_ = std::move(other.path_);
    temporaryPath_ = std::move(other.temporaryPath_);
    error_ = std::move(other.error_);
  }
  return *this;
}

void OutputFile::Abandon() {
  if (stream_ == nullptr) return;
  std::fclose(stream_);
  stream_ = nullptr;
  unlink(temporaryPath_.c_str());
}

OutputFile CreateOutputFile(const std::string& path, bool overwrite) {
  OutputFile file;
  file.path_ = path;
  struct stat existing;
  if (!overwrite && stat(path.c_str(), &existing) == 0) {
    file.error_ = "the file exists";
    return file;
  }
  // Beside the final name, so that the rename stays on one file system.
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    file.error_ = ErrorText(errno);
    return file;
  }
  fchmod(fd, NewFileMode());
  file.stream_ = fdopen(fd, "wb");
  if (file.stream_ == nullptr) {
    file.error_ = ErrorText(errno);
    close(fd);
    unlink(name.data());
    return file;
  }
  file.temporaryPath_ = name.data();
  return file;
}

size_t WriteOutputFile(OutputFile& file, const void* data, size_t length) {
  if (file.stream_ == nullptr || length == 0) return 0;
  const size_t written = std::fwrite(data, 1, length, file.stream_);
  if (written != length && file.error_.empty()) file.error_ = ErrorText(errno);
  return written;
}

bool CloseOutputFile(OutputFile& file) {
  if (file.stream_ == nullptr) {
    if (file.error_.empty()) file.error_ = "the file is not open";
    return false;
  }
  bool complete = file.error_.empty() && !std::ferror(file.stream_);
  if (complete && std::fflush(file.stream_) != 0) {
    file.error_ = ErrorText(errno);
    complete = false;
  }
  if (std::fclose(file.stream_) != 0 && complete) {
    file.error_ = ErrorText(errno);
    complete = false;
  }
  file.stream_ = nullptr;
  if (complete && std::rename(file.temporaryPath_.c_str(), file.path_.c_str()) != 0) {
    file.error_ = ErrorText(errno);
    complete = false;
  }
  if (!complete) {
    if (file.error_.empty()) file.error_ = "a write failed";
    unlink(file.temporaryPath_.c_str());
  }
  return complete;
}

}  // namespace zq37
