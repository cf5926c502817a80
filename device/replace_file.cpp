/*
 * Replaces a file's contents by writing the bytes to a sibling ".part" file, flushing it (and,
 * outside Windows, syncing it to the disk), then renaming it over the target. Outside Windows the
 * folder entry is synced last. Any failure removes the temporary file and reports the reason
 * through Fail.
 */
#include "device/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zq37 {

namespace {

// Returns false so callers can return its result directly; a null why just drops the reason.
bool Fail(std::string* why, const std::string& reason) {
  if (why != nullptr) *why = reason;
  return false;
}

#ifndef _WIN32
// The rename is only durable once the folder's entry is on the disk too.
void SyncFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, which means the current folder.
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
#endif

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* why) {
  const std::string temporary = path + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return Fail(why, temporary + ": " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
  // Saved at once because the fsync and fclose calls below may overwrite errno.
  int error = errno;
#ifndef _WIN32
  if (ok && fsync(fileno(f)) != 0) {
    ok = false;
    error = errno;
  }
#endif
  // A close failure counts only when nothing failed before, so the first error is the one
  // reported.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    std::remove(temporary.c_str());
    return Fail(why, temporary + ": " + std::strerror(error));
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    return Fail(why, path + ": " + ec.message());
  }
#ifndef _WIN32
  SyncFolderOf(path);
#endif
  return true;
}

}  // namespace zq37
