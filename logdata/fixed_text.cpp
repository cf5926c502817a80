#include "logdata/fixed_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>
#include <cstring>

namespace zq37 {

namespace {

constexpr uint64_t kPowersOfTen[] = {1,          10,          100,          1000,         10000,
                                     100000,     1000000,     10000000,     100000000,    1000000000};

constexpr double kPowersOfTenAsDoubles[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// "00" to "99": two digits per division halves the divisions.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int DigitCount(uint64_t value) {
  int count = 1;
  for (; value >= 10000; value /= 10000) count += 4;
  if (value >= 1000) return count + 3;
  if (value >= 100) return count + 2;
  return value >= 10 ? count + 1 : count;
}

// Writes the decimal digits of value so that they end just before `end`.
// Four digits per step: the two pairs of a step are worked out apart from
// the division that leads to the next step, so they overlap with it.
void WriteDigitsBefore(uint64_t value, char* end) {
  for (; value >= 10000; end -= 4) {
    const auto four = static_cast<uint32_t>(value % 10000);
    value /= 10000;
    std::memcpy(end - 4, kDigitPairs + 2 * (four / 100), 2);
    std::memcpy(end - 2, kDigitPairs + 2 * (four % 100), 2);
  }
  if (value >= 100) {
    std::memcpy(end - 2, kDigitPairs + 2 * (value % 100), 2);
    end -= 2;
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(end - 2, kDigitPairs + 2 * value, 2);
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

// Writes the `count` lowest digits of value, zeros in front, so that they
// end just before `end`; returns where they start and leaves in value what
// lies above them. 32-bit fields divide faster than 64-bit ones.
template <typename Unsigned>
char* WriteFieldBefore(Unsigned& value, int count, char* end) {
  for (; count >= 2; count -= 2, value /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

}  // namespace

char* FixedText::StartNumber(bool negative, int digitCount, int minWidth, char padding) {
  // Zero padding goes between the sign and the digits, space padding before
  // the sign, as printf puts them; the sign counts in the width.
  const int width = digitCount + (negative ? 1 : 0);
  const size_t pad = minWidth > width ? static_cast<size_t>(minWidth - width) : 0;
  if (size_ + pad + static_cast<size_t>(width) > kCapacity) return nullptr;
  char* p = text_ + size_;
  // Most numbers need no padding or a character or two: no call for them.
  if (padding != '0') {
    for (size_t i = 0; i < pad; ++i) *p++ = padding;
  }
  if (negative) *p++ = '-';
  if (padding == '0') {
    for (size_t i = 0; i < pad; ++i) *p++ = '0';
  }
  size_ = static_cast<size_t>(p - text_) + static_cast<size_t>(digitCount);
  return p;
}

void FixedText::AppendPadded(const char* digits, size_t count, int minWidth, char padding) {
  const bool negative = count > 0 && digits[0] == '-';
  if (negative && padding == '0') {
    Append('-');
    ++digits;
    --count;
    --minWidth;
  }
  const int pad = minWidth - static_cast<int>(count);
  if (pad > 0) {
    const size_t n = std::min(static_cast<size_t>(pad), kCapacity - size_);
    std::memset(text_ + size_, padding, n);
    size_ += n;
  }
  Append(std::string_view(digits, count));
}

FixedText& FixedText::AppendLongDecimal(int64_t value, int minWidth, char padding) {
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const int digitCount = DigitCount(magnitude);
  if (char* digits = StartNumber(negative, digitCount, minWidth, padding)) {
    WriteDigitsBefore(magnitude, digits + digitCount);
    return *this;
  }
  return AppendClipped(value, minWidth, padding);
}

FixedText& FixedText::AppendClipped(int64_t value, int minWidth, char padding) {
  // Too long for the room left: as much of it as fits.
  FixedText whole;
  whole.AppendLongDecimal(value, std::min(minWidth, 64), padding);
  return Append(whole.View());
}

FixedText& FixedText::AppendDigits(uint32_t value, int count) {
  // A value too long for its field is written whole, as printf would.
  if (count < 1 || count > 9 || value >= kPowersOfTen[count] ||
      size_ + static_cast<size_t>(count) > kCapacity) {
    return AppendLongDecimal(value, count, '0');
  }
  size_ += static_cast<size_t>(count);
  WriteFieldBefore(value, count, text_ + size_);
  return *this;
}

FixedText& FixedText::AppendHex(uint32_t value, int digits) {
  char hex[8];
  const auto end = std::to_chars(hex, hex + sizeof hex, value, 16).ptr;
  AppendPadded(hex, static_cast<size_t>(end - hex), digits, '0');
  return *this;
}

// The double is an integer mantissa times a power of two, so the scaled
// value is an exact 128-bit fraction, rounded half to even as printf rounds
// the exact binary value.
std::optional<uint64_t> RoundedToDecimals(double magnitude, int precision) {
  if (!(magnitude >= 0 && magnitude < 4294967296.0) || precision < 0 || precision > 9) {
    return std::nullopt;
  }
  // Mostly the scaled double settles it: below 2^31 its rounding error is
  // under 2^-22, so unless its fraction lies within 2^-20 of one half, it
  // rounds to the integer the exact value rounds to.
  const double scaledDouble = magnitude * kPowersOfTenAsDoubles[precision];
  if (scaledDouble < 2147483648.0) {
    const auto whole = static_cast<uint64_t>(scaledDouble);
    const double fraction = scaledDouble - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) > 0x1p-20) return whole + (fraction > 0.5 ? 1 : 0);
  }
  // magnitude = mantissa x 2^exponent, exactly, from the double's own bits.
  const auto bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent = 1 - 1075;  // subnormal
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowersOfTen[precision];
  if (exponent >= 0) return static_cast<uint64_t>(scaled << exponent);
  const int shift = -exponent;
  if (shift >= 127) return 0;  // below 2^-44 after scaling: far from one half
  const auto quotient = static_cast<uint64_t>(scaled >> shift);
  const unsigned __int128 remainder = scaled - (static_cast<unsigned __int128>(quotient) << shift);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
  return quotient + (up ? 1 : 0);
}

FixedText& FixedText::AppendFixed(double value, int precision, int minWidth, char padding) {
  if (const std::optional<uint64_t> scaled = RoundedToDecimals(std::fabs(value), precision)) {
    // At least one digit before the point; printf keeps the sign of a
    // negative value that rounds to zero.
    const int digitCount = std::max(DigitCount(*scaled), precision + 1);
    const int textCount = digitCount + (precision > 0 ? 1 : 0);
    if (char* text = StartNumber(std::signbit(value), textCount, minWidth, padding)) {
      uint64_t digits = *scaled;
      char* p = WriteFieldBefore(digits, precision, text + textCount);
      if (precision > 0) *--p = '.';
      WriteDigitsBefore(digits, p);
      return *this;
    }
  }
  return AppendFixedAnyValue(value, precision, minWidth, padding);
}

FixedText& FixedText::AppendFixedAnyValue(double value, int precision, int minWidth, char padding) {
  // Beyond the exact range, or longer than the room left.
  // to_chars rounds the exact binary value correctly, as glibc's printf
  // does, and never looks at the locale.
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  // Only values far beyond any coordinate or speed overflow the digits.
  if (result.ec != std::errc()) return Append('?');
  AppendPadded(digits, static_cast<size_t>(result.ptr - digits), minWidth, padding);
  return *this;
}

}  // namespace zq37
