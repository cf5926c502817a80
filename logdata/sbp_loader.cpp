#include "logdata/sbp_loader.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "logdata/sbp_header.h"
#include "logdata/sbp_record.h"

namespace zq37 {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

SbpFileImage LoadSbpFile(const std::string& path) {
  SbpFileImage image;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return image;

  // The size is only a hint for the buffer: what counts is what the read
  // delivers, and one byte more past the cap tells a longer file.
  std::error_code sizeError;
  const uintmax_t size = std::filesystem::file_size(path, sizeError);
  const size_t wanted = sizeError || size > kMaxSbpFileBytes ? kMaxSbpFileBytes : size;

  image.result = kSbpLoadNothingRead;
  try {
    image.bytes.resize(wanted);
  } catch (const std::bad_alloc&) {
    return image;
  }
  // An empty buffer has no storage to hand to fread.
  const size_t read = wanted == 0 ? 0 : std::fread(image.bytes.data(), 1, wanted, file.get());
  image.bytes.resize(read);
  image.byteCount = static_cast<uint32_t>(read);
  if (read == kMaxSbpFileBytes) image.truncated = std::fgetc(file.get()) != EOF;
  if (read > 0 && !std::ferror(file.get())) image.result = kSbpLoadOk;
  return image;
}

SbpRecords FindSbpRecords(const uint8_t* fileBytes, uint32_t fileByteCount) {
  SbpRecords records{fileBytes, fileByteCount, 0};
  if (HasSbpHeader(fileBytes, fileByteCount)) {
    records.first = fileBytes + kSbpHeaderSize;
    records.byteCount = fileByteCount > kSbpHeaderSize ? fileByteCount - kSbpHeaderSize : 0;
  }
  records.count = records.byteCount / kSbpRecordSize;
  return records;
}

}  // namespace zq37
