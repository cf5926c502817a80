// The NMEA checksum and the decimals of the sentences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "logdata/fixed_text.h"
#include "logdata/nmea_checksum.h"

namespace zq37 {
namespace {

TEST(NmeaChecksum, XorAfterTheDollarInBothVariants) {
  struct Case {
    std::string sentence;
    NmeaLineEnd lineEnd;
    std::string expected;
  };
  const std::string body = "GPRMC,123456.200,A,2230.0741,N,11320.7407,W,19.44,123.45,050314,,";
  for (const Case& c : {Case{"$" + body, NmeaLineEnd::kNone, "$" + body + "*2A"},
                        Case{"$" + body, NmeaLineEnd::kCrLf, "$" + body + "*2A\r\n"},
                        Case{body, NmeaLineEnd::kNone, body + "*2A"},  // no "$": from the start
                        Case{"$", NmeaLineEnd::kCrLf, "$*00\r\n"}}) {
    std::string sentence = c.sentence;
    AppendNmeaChecksum(sentence, c.lineEnd);
    EXPECT_EQ(sentence, c.expected);
    FixedText fixed;
    fixed.Append(c.sentence);
    AppendNmeaChecksum(fixed, c.lineEnd);
    EXPECT_EQ(fixed.View(), c.expected);
  }
}

// The sentences' "%07.4f" and "%.2f" are built without printf; they must
// round exactly as printf does, ties and near-ties included.
TEST(FixedText, DecimalsMatchPrintfInTheCLocale) {
  auto printed = [](double v, int precision, int width) {
    char text[64];
    std::snprintf(text, sizeof text, "%0*.*f", width, precision, v);
    return std::string(text);
  };
  auto built = [](double v, int precision, int width) {
    FixedText text;
    text.AppendFixed(v, precision, width);
    return text.Str();
  };
  for (const double v : {0.0, 0.125, 0.375, 2.675, 1.005, 0.00005, 0.00015, 5.00005, 59.99995,
                         59.999994, 9.99995, 19.438444924406046, 1273.9092872570194}) {
    EXPECT_EQ(built(v, 4, 7), printed(v, 4, 7)) << v;
    EXPECT_EQ(built(v, 2, 0), printed(v, 2, 0)) << v;
  }
  // The track file's "%10.6f" and "%15.7f" pad with spaces before the sign.
  for (const double v : {-0.5, -179.9999999, 45.1234565, -1e-9, 40000.123456789}) {
    for (const auto& [precision, width] : {std::pair{6, 10}, std::pair{7, 15}, std::pair{0, 3}}) {
      char printed[64];
      std::snprintf(printed, sizeof printed, "%*.*f", width, precision, v);
      FixedText text;
      text.AppendFixed(v, precision, width, ' ');
      EXPECT_EQ(text.View(), printed) << v << " %" << width << "." << precision << "f";
    }
  }
  // Every minutes value a coordinate can give, sampled, and every speed.
  std::mt19937 random(37);
  std::uniform_int_distribution<int32_t> coordinate(-1800000000, 1800000000);
  for (int i = 0; i < 100000; ++i) {
    const double degrees = coordinate(random) * 1e-7;
    const double minutes = (degrees - static_cast<int16_t>(degrees)) * 60 * (degrees < 0 ? -1 : 1);
    ASSERT_EQ(built(minutes, 4, 7), printed(minutes, 4, 7)) << minutes;
  }
  // Values a few units in the last place from a half at every precision:
  // the scaled double alone cannot tell which way these round.
  std::uniform_int_distribution<uint32_t> units(0, 2000000000);
  for (int i = 0; i < 20000; ++i) {
    const int precision = i % 10;
    const double scale = std::pow(10.0, precision);
    double v = (units(random) + 0.5) / scale;
    for (int step = i % 7; step > 0; --step) v = std::nextafter(v, i % 2 ? 0.0 : 1e10);
    ASSERT_EQ(built(v, precision, 0), printed(v, precision, 0)) << v << " at " << precision;
  }
  for (uint32_t sog = 0; sog <= 0xFFFF; ++sog) {
    const double knots = (sog * 36) / 1852.0;
    ASSERT_EQ(built(knots, 2, 0), printed(knots, 2, 0)) << sog;
  }
}

TEST(FixedText, IntegersPadLikePrintf) {
  FixedText text;
  text.AppendDecimal(-5, 9, '0').Append('|').AppendDecimal(-5, 4).Append('|');
  text.AppendDecimal(1234, 2, '0').Append('|').AppendHex(0, 8).Append('|').AppendHex(0xDEADBEEF, 8);
  EXPECT_EQ(text.View(), "-00000005|  -5|1234|00000000|deadbeef");
  text.Clear();
  text.AppendDigits(7, 4).Append('|').AppendDigits(0, 1).Append('|').AppendDigits(123456789, 9);
  text.Append('|').AppendDigits(12345, 4).Append('|').AppendDigits(5, 12);
  EXPECT_EQ(text.View(), "0007|0|123456789|12345|000000000005");
  // Every digit count, both signs, both paddings, widths below and above.
  std::vector<int64_t> values = {INT64_MIN, INT64_MAX, INT32_MIN, INT32_MAX};
  int64_t power = 1;  // 10^0 to 10^18
  for (int exponent = 0; exponent <= 18; ++exponent) {
    for (const int64_t v : {power - 1, power, power + 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
    if (exponent < 18) power *= 10;
  }
  for (const int64_t v : values) {
    for (const int width : {0, 1, 2, 3, 8, 12, 25}) {
      for (const char padding : {' ', '0'}) {
        char printed[64];
        std::snprintf(printed, sizeof printed, padding == '0' ? "%0*lld" : "%*lld", width,
                      static_cast<long long>(v));
        FixedText built;
        built.AppendDecimal(v, width, padding);
        ASSERT_EQ(built.View(), printed) << v << " width " << width << " padding '" << padding << "'";
      }
    }
  }
}

// A text that runs out of room keeps what fits, whatever is appended.
TEST(FixedText, KeepsWhatFitsWhenFull) {
  FixedText text;
  text.Append(std::string(FixedText::kCapacity - 5, 'x'));
  text.AppendDecimal(-1234567, 12);
  EXPECT_EQ(text.View().substr(FixedText::kCapacity - 5), "    -");
  text.Clear();
  text.Append(std::string(FixedText::kCapacity - 3, 'x'));
  text.AppendFixed(-12.5, 2);
  EXPECT_EQ(text.View().substr(FixedText::kCapacity - 3), "-12");
}

}  // namespace
}  // namespace zq37
