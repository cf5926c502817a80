// The NMEA checksum and the decimals of the sentences.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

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
  // Every minutes value a coordinate can give, sampled, and every speed.
  std::mt19937 random(37);
  std::uniform_int_distribution<int32_t> coordinate(-1800000000, 1800000000);
  for (int i = 0; i < 100000; ++i) {
    const double degrees = coordinate(random) * 1e-7;
    const double minutes = (degrees - static_cast<int16_t>(degrees)) * 60 * (degrees < 0 ? -1 : 1);
    ASSERT_EQ(built(minutes, 4, 7), printed(minutes, 4, 7)) << minutes;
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
}

}  // namespace
}  // namespace zq37
