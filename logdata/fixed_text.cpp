#include "logdata/fixed_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>
#include <cstring>

namespace zq37 {

void FixedText::AppendPadded(const char* digits, size_t count, int minWidth, char padding) {
  // Zero padding goes between the sign and the digits, as printf puts it.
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

namespace {

constexpr uint64_t kPowersOfTen[] = {1,          10,          100,          1000,         10000,
                                     100000,     1000000,     10000000,     100000000,    1000000000};

// The value rounded to `precision` decimals and scaled by 10^precision,
// exactly as printf rounds it: the double is an integer mantissa times a
// power of two, so the scaled value is an exact 128-bit fraction, rounded
// half to even. Only for |value| below 2^32 and up to 9 decimals, where
// every figure of a log lies; nothing otherwise.
std::optional<uint64_t> ScaledExactly(double magnitude, int precision) {
  if (!(magnitude < 4294967296.0) || precision < 0 || precision > 9) return std::nullopt;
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

// Writes scaled / 10^P, a point and P decimals; returns the characters
// written. One function per precision, so that every division is by a
// constant.
template <int P>
size_t WriteScaled(uint64_t scaled, char* out) {
  constexpr uint64_t kScale = kPowersOfTen[P];
  const uint64_t whole = scaled / kScale;
  uint64_t decimals = scaled - whole * kScale;
  char* p = std::to_chars(out, out + 24, whole).ptr;
  if constexpr (P > 0) {
    *p++ = '.';
    for (int i = P - 1; i >= 0; --i, decimals /= 10) p[i] = static_cast<char>('0' + decimals % 10);
    p += P;
  }
  return static_cast<size_t>(p - out);
}

using ScaledWriter = size_t (*)(uint64_t, char*);
constexpr ScaledWriter kScaledWriters[] = {
    WriteScaled<0>, WriteScaled<1>, WriteScaled<2>, WriteScaled<3>, WriteScaled<4>,
    WriteScaled<5>, WriteScaled<6>, WriteScaled<7>, WriteScaled<8>, WriteScaled<9>};

}  // namespace

FixedText& FixedText::AppendFixed(double value, int precision, int minWidth, char padding) {
  char digits[64];
  size_t count = 0;
  if (const std::optional<uint64_t> scaled = ScaledExactly(std::fabs(value), precision)) {
    // printf keeps the sign of a negative value that rounds to zero.
    if (std::signbit(value)) digits[count++] = '-';
    count += kScaledWriters[precision](*scaled, digits + count);
  } else {
    // to_chars rounds the exact binary value correctly, as glibc's printf
    // does, and never looks at the locale.
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    // Only values far beyond any coordinate or speed overflow the digits.
    if (result.ec != std::errc()) return Append('?');
    count = static_cast<size_t>(result.ptr - digits);
  }
  AppendPadded(digits, count, minWidth, padding);
  return *this;
}

}  // namespace zq37
