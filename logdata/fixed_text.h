// A short text built in place, without the heap and without the C library's
// printf: every table cell and NMEA sentence is put together here.
//
// The process locale never reaches these digits. The window's toolkit sets
// the user's locale at start, and a decimal comma would break the point
// table's files and every NMEA reader, so decimals always use a point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace zq37 {

// `magnitude` (zero or more) rounded to `precision` decimals exactly as printf
// rounds it, times 10^precision: 2.675 at 2 decimals is 267, the double
// lying just below 2.675. Nothing for a negative value, 2^32 and above, or
// more than 9 decimals.
std::optional<uint64_t> RoundedToDecimals(double magnitude, int precision);

class FixedText {
 public:
  // Room for the longest text built here, the "$GPRMC" sentence with its
  // checksum (about 75 characters). Appending past it drops the excess.
  static constexpr size_t kCapacity = 96;

  std::string_view View() const { return {text_, size_}; }
  operator std::string_view() const { return View(); }
  std::string Str() const { return std::string(View()); }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Clear() { size_ = 0; }

  // Inline: most appends are short literals, copied best where their length
  // is known.
  FixedText& Append(std::string_view text) {
    const size_t n = text.size() < kCapacity - size_ ? text.size() : kCapacity - size_;
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    return *this;
  }
  FixedText& Append(char c) {
    if (size_ < kCapacity) text_[size_++] = c;
    return *this;
  }
  // Like "%*d" (padding ' ') or "%0*d" (padding '0'): at least minWidth
  // characters, the sign counted in the width.
  FixedText& AppendDecimal(int64_t value, int minWidth = 0, char padding = ' ') {
    // Times and dates are mostly two-digit fields: written here, inline.
    if (value >= 0 && value < 100 && minWidth <= 2 && size_ + 2 <= kCapacity) {
      if (value >= 10 || (minWidth == 2 && padding == '0')) {
        text_[size_++] = static_cast<char>('0' + value / 10);
      } else if (minWidth == 2) {
        text_[size_++] = padding;
      }
      text_[size_++] = static_cast<char>('0' + value % 10);
      return *this;
    }
    return AppendLongDecimal(value, minWidth, padding);
  }
  // Like "%0*x": lower-case hexadecimal, at least `digits` digits.
  FixedText& AppendHex(uint32_t value, int digits);
  // Like "%0*.*f" (padding '0') or "%*.*f" (padding ' ') in the C locale:
  // `precision` decimals, rounded as printf rounds, at least minWidth
  // characters.
  FixedText& AppendFixed(double value, int precision, int minWidth = 0, char padding = '0');
  // "%0*u": `count` digits with zeros in front, for a field whose width is
  // known (a longer value is written whole).
  FixedText& AppendDigits(uint32_t value, int count);

 private:
  FixedText& AppendLongDecimal(int64_t value, int minWidth, char padding);
  // Writes the padding and the sign of a number of digitCount characters and
  // takes room for them; returns where they go, or nullptr when the whole
  // number would not fit (nothing written then).
  char* StartNumber(bool negative, int digitCount, int minWidth, char padding);
  void AppendPadded(const char* digits, size_t count, int minWidth, char padding);
  // The rare cases, kept out of the common paths: a number longer than the
  // room left, and a value beyond the exact rounding.
  [[gnu::cold]] FixedText& AppendClipped(int64_t value, int minWidth, char padding);
  [[gnu::cold]] FixedText& AppendFixedAnyValue(double value, int precision, int minWidth,
                                               char padding);

  char text_[kCapacity];
  size_t size_ = 0;
};

}  // namespace zq37
