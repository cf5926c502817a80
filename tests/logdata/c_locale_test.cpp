// The texts do not follow the process locale. The window's toolkit sets the
// user's locale at start; under a locale with a decimal comma, a sentence
// must still read "2230.0741" and "19.44", or no NMEA reader takes it.
#include <gtest/gtest.h>

#include <string>

#include "logdata/point_table.h"
#include "logdata/point_table_csv.h"
#include "logdata/rmc_sentence.h"
#include "tests/logdata/record_bytes.h"
#include "tests/support/comma_locale.h"

namespace zq37 {
namespace {

// The table is the program's; each test starts from a fresh one.
class CommaLocale : public test::CommaLocale {
 protected:
  void TearDown() override {
    test::CommaLocale::TearDown();
    pointTable = PointTable();
  }
};

TEST_F(CommaLocale, SentenceAndTableKeepTheDecimalPoint) {
  const test::RecordBytes record = test::EncodeRecord(test::WorkedExampleFix());
  const std::string sentence =
      "$GPRMC,123456.200,A,2230.0741,N,11320.7407,W,19.44,123.45,050314,,*2A";
  EXPECT_EQ(FormatRmcSentence(DecodeSbpRecord(record.data()), {14, 3, 5, 12, 34, 56}), sentence);

  ResetPointTable(1);
  AddRecordsToPointTable(record.data(), 1);
  std::string csv;
  AppendPointTableCsvRow(pointTable, 1, csv);
  EXPECT_EQ(csv,
            "\"1\",\" 1.4\",\"9\",\"200\",\"2014-03-05 12:34:56\",\"0434a2a4h\",\"225012345\","
            "\"-1133456789\",\"-1234\",\"1000 cm/s\",\"123.45\",\"-17\",\"8\",\"200\",\"" +
                sentence + "\"\r\n");
}

}  // namespace
}  // namespace zq37
