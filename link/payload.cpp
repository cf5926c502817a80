#include "link/payload.h"

#include <algorithm>

#include "link/frame.h"
#include "link/frame_parser.h"

namespace zq37 {

namespace {
constexpr size_t kPayloadOffset = 5;
}

PayloadReader::PayloadReader() : data_(RxFrame + kPayloadOffset) {
  const size_t body = RxFrame[2] | (RxFrame[3] << 8);
  // The body is the id plus the payload; a body longer than the buffer was
  // never accepted, but stay inside it whatever the length bytes say.
  size_ = body == 0 ? 0 : std::min<size_t>(body - 1, kMaxFrameBody - 1);
}

// Written so that no sum can wrap, whatever offset a caller computes.
bool PayloadReader::Holds(size_t offset, size_t n) const {
  return offset <= size_ && n <= size_ - offset;
}

bool PayloadReader::U8(size_t offset, uint8_t& value) const {
  if (!Holds(offset, 1)) return false;
  value = data_[offset];
  return true;
}

bool PayloadReader::U16(size_t offset, uint16_t& value) const {
  if (!Holds(offset, 2)) return false;
  value = static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  return true;
}

bool PayloadReader::U32(size_t offset, uint32_t& value) const {
  if (!Holds(offset, 4)) return false;
  value = static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
          (static_cast<uint32_t>(data_[offset + 2]) << 16) |
          (static_cast<uint32_t>(data_[offset + 3]) << 24);
  return true;
}

std::string PayloadReader::Text(size_t offset, size_t maxChars) const {
  std::string text;
  for (size_t i = offset; i < size_ && text.size() < maxChars && data_[i] != 0; ++i) {
    text += static_cast<char>(data_[i]);
  }
  return text;
}

}  // namespace zq37
