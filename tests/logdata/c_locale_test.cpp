// The texts do not follow the process locale. The window's toolkit sets the
// user's locale at start; under a locale with a decimal comma, a sentence
// must still read "2230.0741" and "19.44", or no NMEA reader takes it.
//
// No such locale need be installed: the test compiles de_DE.UTF-8 from the
// system's locale sources into a folder of its own and points LOCPATH there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "logdata/point_table.h"
#include "logdata/point_table_csv.h"
#include "logdata/rmc_sentence.h"
#include "tests/logdata/record_bytes.h"

namespace zq37 {
namespace {

class CommaLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("zq37_locale_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*folder_);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (*folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warnings give a non-zero status; setlocale judges
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }

  void SetUp() override {
    setenv("LOCPATH", folder_->c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "cannot compile de_DE.UTF-8 (localedef and the package 'locales' are needed)";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 19.44);
    ASSERT_STREQ(printed, "19,44") << "the locale is not in force; the test would prove nothing";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    pointTable = PointTable();
  }

  static std::filesystem::path* folder_;
};

std::filesystem::path* CommaLocale::folder_ = nullptr;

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
