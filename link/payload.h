// Reading the payload of the last accepted response in RxFrame, without ever
// reading past what the frame carried. Integers are little-endian; texts from
// the watch end in NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq37 {

class PayloadReader {
 public:
  // Over the payload of the frame in RxFrame (its length field, less the id).
  PayloadReader();
  PayloadReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Size() const { return size_; }
  // False, leaving value alone, when the payload is too short.
  bool U8(size_t offset, uint8_t& value) const;
  bool U16(size_t offset, uint16_t& value) const;
  bool U32(size_t offset, uint32_t& value) const;
  // The text from offset up to its NUL or the end of the payload, cut to at
  // most maxChars characters.
  std::string Text(size_t offset, size_t maxChars) const;

 private:
  // True when n bytes from offset lie inside the payload.
  bool Holds(size_t offset, size_t n) const;

  const uint8_t* data_;
  size_t size_;
};

}  // namespace zq37
