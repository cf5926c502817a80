#include "logdata/sbp_loader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "link/utf8_path.h"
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
  std::error_code typeError;
  if (std::filesystem::is_directory(PathFromUtf8(path), typeError)) {
    image.result = kSbpLoadNothingRead;
    image.reason = "it is a folder, not a file";
    return image;
  }
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    image.reason = errno != 0 ? std::strerror(errno) : "the file cannot be opened";
    return image;
  }

  // The size is only a hint for the buffer: what counts is what the read
  // delivers, and one byte more past the cap tells a longer file.
  std::error_code sizeError;
  const uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), sizeError);
  const size_t wanted = sizeError || size > kMaxSbpFileBytes ? kMaxSbpFileBytes : size;

  image.result = kSbpLoadNothingRead;
  try {
    image.bytes.resize(wanted);
  } catch (const std::bad_alloc&) {
    image.reason = "not enough memory";
    return image;
  }
  // An empty buffer has no storage to hand to fread.
  const size_t read = wanted == 0 ? 0 : std::fread(image.bytes.data(), 1, wanted, file.get());
  image.bytes.resize(read);
  image.byteCount = static_cast<uint32_t>(read);
  if (read == kMaxSbpFileBytes) image.truncated = std::fgetc(file.get()) != EOF;
  if (std::ferror(file.get())) {
    image.reason = std::string("the file cannot be read: ") + std::strerror(errno);
  } else if (read == 0) {
    image.reason = "the file is empty";
  } else {
    image.result = kSbpLoadOk;
  }
  return image;
}

SbpRecords FindSbpRecords(const uint8_t* fileBytes, uint32_t fileByteCount) {
  SbpRecords records{fileBytes, fileByteCount, 0};
  if (HasSbpHeader(fileBytes, fileByteCount)) {
    // A file cut inside its header has no records; the pointer stays inside
    // (or one past the end of) the buffer, never beyond it.
    const uint32_t skipped = std::min<uint32_t>(fileByteCount, kSbpHeaderSize);
    records.first = fileBytes + skipped;
    records.byteCount = fileByteCount - skipped;
  }
  records.count = records.byteCount / kSbpRecordSize;
  return records;
}

bool LooksLikeSbpLog(const uint8_t* fileBytes, uint32_t fileByteCount) {
  if (HasSbpHeader(fileBytes, fileByteCount)) return true;
  const SbpRecords records = FindSbpRecords(fileBytes, fileByteCount);
  // A log can hold a few damaged records; a file whose fix times or
  // positions are mostly impossible is something else. Text, for one, has
  // bytes of 20h and more everywhere, so its milliseconds exceed 999.
  constexpr int32_t kMaxLat = 900000000;   // 90 degrees
  constexpr int32_t kMaxLon = 1800000000;  // 180 degrees
  // Every record of a load passes here, so only the four fields judged are
  // read, in place (little-endian), and the date is judged by its day: the
  // month count always decodes to a month of 1 to 12 and the day field holds
  // at most 31, so a day of 0 is the only date DecodePackedUtc refuses.
  auto u16 = [](const uint8_t* at) { return uint32_t{at[0]} | (uint32_t{at[1]} << 8); };
  auto u32 = [](const uint8_t* at) {
    return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
           (uint32_t{at[3]} << 24);
  };
  uint32_t impossible = 0;
  for (uint32_t i = 0; i < records.count; ++i) {
    const uint8_t* record = records.first + size_t{i} * kSbpRecordSize;
    const uint32_t day = (u32(record + 4) >> 17) & 0x1F;
    const auto lat = static_cast<int32_t>(u32(record + 12));
    const auto lon = static_cast<int32_t>(u32(record + 16));
    impossible += day == 0 || u16(record + 2) > 999 || lat > kMaxLat || lat < -kMaxLat ||
                  lon > kMaxLon || lon < -kMaxLon;
  }
  return records.count == 0 ? fileByteCount == 0 : impossible * 2 <= records.count;
}

std::string LoadFailureLine(const std::string& path, const SbpFileImage& image) {
  return path + ": " + (image.reason.empty() ? std::string("nothing could be read") : image.reason);
}

std::string NotALogWarning(const std::string& path) {
  return "Warning: " + path +
         " does not look like a log of the watch (no SBP header, and most points have "
         "impossible times or positions).";
}

}  // namespace zq37
