// The texts of one record: NMEA positions and sentences, PLT lines, and the
// calendar behind the PLT date and the split gaps.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>

#include "logdata/calendar.h"
#include "export/nmea_log_writer.h"
#include "export/plt_writer.h"
#include "logdata/nmea_coordinate.h"
#include "logdata/rmc_sentence.h"
#include "sim/packed_utc.h"
#include "tests/logdata/record_bytes.h"

namespace zq37 {
namespace {

std::string Coordinate(int32_t tenMillionths, CoordinateAxis axis) {
  FixedText text;
  AppendNmeaCoordinate(text, tenMillionths, axis);
  return text.Str();
}

TEST(NmeaCoordinate, DegreesMinutesAndHemisphere) {
  constexpr auto kLat = CoordinateAxis::kLatitude;
  constexpr auto kLon = CoordinateAxis::kLongitude;
  struct Case {
    int32_t value;
    CoordinateAxis axis;
    const char* text;
  };
  for (const Case& c : {
           Case{225012345, kLat, "2230.0741,N"},
           Case{-1133456789, kLon, "11320.7407,W"},
           Case{251234567, kLat, "2507.4074,N"},
           Case{0, kLat, "0000.0000,N"},         // exactly 0 is north
           Case{0, kLon, "00000.0000,E"},        // and east
           Case{-5000000, kLat, "0030.0000,S"},  // between 0 and -1: degrees 00, south
           Case{-5000000, kLon, "00030.0000,W"},
           // Minutes that round to 60.0000 carry into the degrees; the last
           // value below the carry keeps 59.9999.
           Case{259999991, kLat, "2559.9999,N"},
           Case{259999992, kLat, "2600.0000,N"},
           Case{259999999, kLat, "2600.0000,N"},
           Case{-259999999, kLat, "2600.0000,S"},
           Case{-9999999, kLat, "0100.0000,S"},
           Case{1799999999, kLon, "18000.0000,E"},
           Case{-1799999999, kLon, "18000.0000,W"},
       }) {
    EXPECT_EQ(Coordinate(c.value, c.axis), c.text) << c.value;
  }
}

TEST(NmeaCoordinate, ThePointTableSentenceCarriesToo) {
  sim::LogFix fix = test::WorkedExampleFix();
  fix.lat = 259999999;
  const test::RecordBytes bytes = test::EncodeRecord(fix);
  EXPECT_EQ(FormatRmcSentence(DecodeSbpRecord(bytes.data()), {14, 3, 5, 12, 34, 56}),
            "$GPRMC,123456.200,A,2600.0000,N,11320.7407,W,19.44,123.45,050314,,*2F");
}

TEST(LogSentences, GgaThenRmcOfTheWorkedExample) {
  const test::RecordBytes bytes = test::EncodeRecord(test::WorkedExampleFix());
  const SbpRecord record = DecodeSbpRecord(bytes.data());
  const UtcFields time{14, 3, 5, 12, 34, 56};
  FixedText gga;
  FormatGgaSentence(record, time, gga);
  EXPECT_EQ(gga.View(), "$GPGGA,123456.200,2230.0741,N,11320.7407,W,1,09,1.4,-12.00,M,,,,*3E\r\n");
  FixedText rmc;
  FormatLogRmcSentence(record, time, rmc);
  EXPECT_EQ(rmc.View(),
            "$GPRMC,123456.200,A,2230.0741,N,11320.7407,W,19.44,123.45,050314,,*2A\r\n");
}

// Metres in GGA are divided with truncation; feet in PLT follow their own
// rounding, cm x 0.03280839 + 0.5 truncated: -50 cm is 0 m but -1 ft.
TEST(LogSentences, AltitudesInMetresAndFeet) {
  struct Case {
    int32_t centimetres;
    const char* metres;
    int32_t feet;
  };
  for (const Case& c : {Case{-50, ",0.00,M", -1}, Case{-100, ",-1.00,M", -2},
                        Case{-150, ",-1.00,M", -4}, Case{0, ",0.00,M", 0}, Case{99, ",0.00,M", 3},
                        Case{3048, ",30.00,M", 100}, Case{150000, ",1500.00,M", 4921}}) {
    sim::LogFix fix;
    fix.alt = c.centimetres;
    const test::RecordBytes bytes = test::EncodeRecord(fix);
    FixedText gga;
    FormatGgaSentence(DecodeSbpRecord(bytes.data()), {14, 1, 1, 0, 0, 0}, gga);
    EXPECT_NE(gga.View().find(c.metres), std::string_view::npos) << gga.View();
    EXPECT_EQ(AltitudeFeet(c.centimetres), c.feet) << c.centimetres;
  }
}

TEST(PltLine, FieldsAndWidths) {
  sim::LogFix fix;
  fix.utc = sim::PackUtc({2014, 1, 25, 12, 0, 0});
  fix.lat = 251234567;
  fix.lon = -1133456789;
  fix.alt = -1234;
  fix.eeVel = 0x08;
  const test::RecordBytes bytes = test::EncodeRecord(fix);
  const std::optional<FixedText> line = FormatPltLine(DecodeSbpRecord(bytes.data()));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->View(),
            " 25.123457,-113.345679, 1,     -39,   41664.5000000, 25-Jan-2014, 12:00:00\r\n");
}

TEST(Calendar, OleDatesAndDaysThatDoNotExist) {
  EXPECT_EQ(OleAutomationDate({0, 1, 1, 0, 0, 0}), 36526.0);  // 1 January 2000
  EXPECT_EQ(OleAutomationDate({14, 1, 25, 12, 0, 0}), 41664.5);
  EXPECT_EQ(OleAutomationDate({16, 2, 29, 18, 0, 0}), 42429.75);  // a leap day
  for (const UtcFields& noDay :
       {UtcFields{14, 4, 31, 0, 0, 0}, UtcFields{15, 2, 29, 0, 0, 0}, UtcFields{14, 2, 30, 0, 0, 0},
        UtcFields{14, 12, 0, 0, 0, 0}, UtcFields{14, 13, 1, 0, 0, 0}}) {
    EXPECT_FALSE(OleAutomationDate(noDay)) << int(noDay.month) << "/" << int(noDay.day);
  }
}

// Gaps are counted in whole seconds. Through day fractions (the OLE dates'
// difference x 86400, truncated) some 3601-s gaps come out as 3600; the
// first check proves such gaps are among the cases.
TEST(Calendar, SecondsBetweenIsExact) {
  auto fields = [](const sim::UtcTime& t) {
    return UtcFields{static_cast<uint8_t>(t.year - 2000), static_cast<uint8_t>(t.month),
                     static_cast<uint8_t>(t.day),         static_cast<uint8_t>(t.hour),
                     static_cast<uint8_t>(t.minute),      static_cast<uint8_t>(t.second)};
  };
  int fractionsWouldFail = 0;
  const sim::UtcTime start{2014, 12, 31, 22, 0, 0};  // over midnight and New Year
  for (int64_t offset = 0; offset < 4 * 3600; offset += 7) {
    const UtcFields earlier = fields(sim::AddSeconds(start, offset));
    for (const int64_t gap : {3600, 3601, -3601, 86400 * 31 + 1}) {
      const UtcFields later = fields(sim::AddSeconds(start, offset + gap));
      ASSERT_EQ(SecondsBetween(earlier, later), gap) << offset;
      const double viaFractions = (*OleAutomationDate(later) - *OleAutomationDate(earlier)) * 86400;
      fractionsWouldFail += gap == 3601 && static_cast<int64_t>(viaFractions) != 3601;
    }
  }
  EXPECT_GT(fractionsWouldFail, 0);
  EXPECT_FALSE(SecondsBetween({14, 4, 31, 0, 0, 0}, {14, 5, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace zq37

namespace zq37 {
namespace {

// The PLT fields go through the same exact rounding as the sentences: every
// degree value, OLE date and knot figure must read as printf writes it.
TEST(FixedText, PltFieldsMatchPrintf) {
  auto printed = [](double v, int precision, int width) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, precision, v);
    return std::string(text);
  };
  auto built = [](double v, int precision, int width) {
    FixedText text;
    text.AppendFixed(v, precision, width, ' ');
    return text.Str();
  };
  std::mt19937 random(41);
  std::uniform_int_distribution<int32_t> coordinate(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> day(36526, 67000);
  std::uniform_int_distribution<int32_t> second(0, 86399);
  for (int i = 0; i < 200000; ++i) {
    const double degrees = coordinate(random) * 1e-7;
    ASSERT_EQ(built(degrees, 6, 10), printed(degrees, 6, 10)) << degrees;
    const double ole = day(random) + second(random) / 86400.0;
    ASSERT_EQ(built(ole, 7, 15), printed(ole, 7, 15)) << ole;
  }
  for (const double v : {-0.0, -0.00000049, -0.0000005, 0.0000005, 0.0000015, 4294967295.5,
                         4294967296.0, 1e15, -1e-300}) {
    EXPECT_EQ(built(v, 6, 10), printed(v, 6, 10)) << v;
    EXPECT_EQ(built(v, 0, 0), printed(v, 0, 0)) << v;
  }
}

}  // namespace
}  // namespace zq37
