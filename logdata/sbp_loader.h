// Reading an SBP file whole, and finding its records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logdata/byte_buffer.h"

namespace zq37 {

// A file is read up to this many bytes (8 MiB, 262,144 records); the rest of
// a longer file is left unread.
inline constexpr uint32_t kMaxSbpFileBytes = 8388608;

inline constexpr int kSbpLoadOk = 0;
inline constexpr int kSbpLoadNothingRead = 2;  // empty, unreadable, or no memory
inline constexpr int kSbpLoadCannotOpen = 140;

struct SbpFileImage {
  int result = kSbpLoadCannotOpen;
  ByteBuffer bytes;  // the first byteCount bytes of the file
  uint32_t byteCount = 0;
  // The file is longer than kMaxSbpFileBytes and only its first
  // kMaxSbpFileBytes bytes were read; the caller tells the user.
  bool truncated = false;
  // Why nothing was loaded, in plain words ("No such file or directory",
  // "it is a folder", "the file is empty"); empty when the load succeeded.
  std::string reason;
};

SbpFileImage LoadSbpFile(const std::string& path);

// Where the records of a loaded file lie: after the 64-byte header when the
// file has one, else from its first byte. Trailing bytes that do not fill a
// record are not counted.
struct SbpRecords {
  const uint8_t* first = nullptr;
  uint32_t byteCount = 0;  // header excluded, trailing bytes included
  uint32_t count = 0;      // whole records
};

SbpRecords FindSbpRecords(const uint8_t* fileBytes, uint32_t fileByteCount);

// False for a file that is plainly no log: it has no SBP header and most of
// the records read from it carry a date, a millisecond count or a position
// that cannot be (a text file, say).
// Such a file still loads; the user is warned.
bool LooksLikeSbpLog(const uint8_t* fileBytes, uint32_t fileByteCount);

// "Load SBP failed!" says that it failed; this line says which file and why.
std::string LoadFailureLine(const std::string& path, const SbpFileImage& image);
// The warning for a file that LooksLikeSbpLog rejects.
std::string NotALogWarning(const std::string& path);

}  // namespace zq37
