/*
 * Wraps SafeFile so that writers see one handle. The first failure is kept in error_ and reported
 * at close. Calls go in the order create, write, close.
 */
#include "export/output_file.h"

#include <filesystem>
#include <system_error>

#include "link/utf8_path.h"

namespace zq37 {

OutputFile CreateOutputFile(const std::string& path, bool overwrite) {
  OutputFile file;
  file.path_ = path;
  std::error_code error;
  // With an error code, exists() yields false when the check fails, so the file is then created
  // anyway.
  if (!overwrite && std::filesystem::exists(PathFromUtf8(path), error)) {
    file.error_ = path + " exists";
    return file;
  }
  // Exports are made again from the log at any time: no wait for the disk.
  file.file_ = std::make_unique<SafeFile>(path, Durability::kRemakeable);
  if (!file.file_->Open()) {
    file.error_ = file.file_->error();
    file.file_.reset();
  }
  return file;
}

size_t WriteOutputFile(OutputFile& file, const void* data, size_t length) {
  if (!file.IsOpen() || length == 0) return 0;
  if (!file.file_->Write(data, length)) {
    // Keeps only the first error, so Error() names the cause rather than a later symptom.
    if (file.error_.empty()) file.error_ = file.file_->error();
    return 0;
  }
  return length;
}

bool CloseOutputFile(OutputFile& file) {
  if (!file.IsOpen()) {
    if (file.error_.empty()) file.error_ = file.path_ + " was not created";
    return false;
  }
  const bool committed = file.file_->Commit();
  if (!committed && file.error_.empty()) file.error_ = file.file_->error();
  // After the reset IsOpen is false, so a second close returns false.
  file.file_.reset();
  return committed;
}

}  // namespace zq37
