/*
 * Tests DecodePackedUtc against a table of packed words, checking both the fields it writes and
 * the code it returns. Packed builds a word from a month count in bits 22 and up, the day in bits
 * 17 to 21, the hour in 12 to 16, the minute in 6 to 11 and the second in 0 to 5. The cases pin
 * down how the month count splits into year and month, and which fault wins when the date and the
 * time are both out of range.
 */
#include "logdata/packed_utc.h"

#include <gtest/gtest.h>

#include <string>

namespace zq37 {
namespace {

// Packed(180, 31, 23, 59, 59) expects year 14, month 12, and Packed(181, ...) expects year 15,
// month 1, so the count runs twelve to a year from count 1 as January of year 0; 170 is February
// of year 14.
constexpr uint32_t Packed(uint32_t monthCount, uint32_t day, uint32_t hour, uint32_t minute,
                          uint32_t second) {
  return (monthCount << 22) | (day << 17) | (hour << 12) | (minute << 6) | second;
}

struct UtcCase {
  std::string name;
  PackedUtc packed;
  UtcFields fields;
  uint8_t result;
};

// Lets a failing case be named by its name in the test output instead of by a dump of its bytes.
void PrintTo(const UtcCase& c, std::ostream* os) { *os << c.name; }

class DecodePackedUtcTable : public ::testing::TestWithParam<UtcCase> {};

TEST_P(DecodePackedUtcTable, WritesTheFieldsAndJudgesThem) {
  const UtcCase& c = GetParam();
  // The fields start as 1 to 6 (year, month, day, hour, minute, second), so a field the decoder
  // leaves unwritten cannot match the expected fields by chance.
  UtcFields fields{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(DecodePackedUtc(c.packed, fields), c.result);
  EXPECT_EQ(fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodePackedUtcTable,
    ::testing::Values(
        UtcCase{"worked_example", 0x2ACAC8B8, {14, 3, 5, 12, 34, 56}, kUtcValid},
        UtcCase{"december_is_month_count_180",
                Packed(180, 31, 23, 59, 59),
                {14, 12, 31, 23, 59, 59},
                kUtcValid},
        UtcCase{"january_after_it", Packed(181, 1, 0, 0, 0), {15, 1, 1, 0, 0, 0}, kUtcValid},
        // The month count 0 is December of "year -1": the unsigned byte wraps.
        UtcCase{"zero_word", 0, {255, 12, 0, 0, 0, 0}, kUtcDateOutOfRange},
        UtcCase{"february_31_passes", Packed(170, 31, 0, 0, 0), {14, 2, 31, 0, 0, 0}, kUtcValid},
        UtcCase{
            "second_60", Packed(170, 5, 12, 34, 60), {14, 2, 5, 12, 34, 60}, kUtcTimeOutOfRange},
        UtcCase{"minute_60", Packed(170, 5, 12, 60, 0), {14, 2, 5, 12, 60, 0}, kUtcTimeOutOfRange},
        UtcCase{"hour_24", Packed(170, 5, 24, 0, 0), {14, 2, 5, 24, 0, 0}, kUtcTimeOutOfRange},
        UtcCase{"bad_date_wins_over_bad_time",
                Packed(170, 0, 31, 63, 63),
                {14, 2, 0, 31, 63, 63},
                kUtcDateOutOfRange},
        UtcCase{"largest_word", 0xFFFFFFFF, {85, 3, 31, 31, 63, 63}, kUtcTimeOutOfRange}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zq37
