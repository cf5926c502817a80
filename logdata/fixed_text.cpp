#include "logdata/fixed_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zq37 {

FixedText& FixedText::Append(std::string_view text) {
  const size_t n = std::min(text.size(), kCapacity - size_);
  std::memcpy(text_ + size_, text.data(), n);
  size_ += n;
  return *this;
}

FixedText& FixedText::Append(char c) {
  if (size_ < kCapacity) text_[size_++] = c;
  return *this;
}

void FixedText::AppendPadded(const char* digits, size_t count, int minWidth, char padding) {
  // Zero padding goes between the sign and the digits, as printf puts it.
  const bool negative = count > 0 && digits[0] == '-';
  if (negative && padding == '0') {
    Append('-');
    ++digits;
    --count;
    --minWidth;
  }
  for (int pad = minWidth - static_cast<int>(count); pad > 0; --pad) Append(padding);
  Append(std::string_view(digits, count));
}

FixedText& FixedText::AppendDecimal(int64_t value, int minWidth, char padding) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  AppendPadded(digits, static_cast<size_t>(end - digits), minWidth, padding);
  return *this;
}

FixedText& FixedText::AppendHex(uint32_t value, int digits) {
  char hex[8];
  const auto end = std::to_chars(hex, hex + sizeof hex, value, 16).ptr;
  AppendPadded(hex, static_cast<size_t>(end - hex), digits, '0');
  return *this;
}

FixedText& FixedText::AppendFixed(double value, int precision, int minWidth, char padding) {
  // to_chars rounds the exact binary value correctly, as glibc's printf does,
  // and never looks at the locale.
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  // Only values far beyond any coordinate or speed overflow the digits.
  if (result.ec != std::errc()) return Append('?');
  AppendPadded(digits, static_cast<size_t>(result.ptr - digits), minWidth, padding);
  return *this;
}

}  // namespace zq37
