// The texts the Browse page hands on: CSV lines and the map link of a row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logdata/csv_row.h"
#include "logdata/map_link.h"
#include "logdata/point_table.h"
#include "logdata/point_table_csv.h"

namespace zq37 {
namespace {

// FormatCsvRow wraps every cell in double quotes, even empty ones, doubles each inner quote so
// that say "hi" becomes "say ""hi""", leaves commas inside the quotes, and ends the row with CRLF;
// an empty cell list gives just CRLF.
TEST(CsvRow, QuotesEveryCellDoublesInnerQuotesEndsInCrLf) {
  const std::vector<std::string_view> cells = {"plain", "", "say \"hi\"", "a,b", " 5 cm/s"};
  EXPECT_EQ(FormatCsvRow(cells), "\"plain\",\"\",\"say \"\"hi\"\"\",\"a,b\",\" 5 cm/s\"\r\n");
  EXPECT_EQ(FormatCsvRow({}), "\r\n");
}

// pointTable is shared by the whole program, so it is reset before use and again at the end, so no
// later test sees this row.
TEST(PointTableCsv, OneLinePerRowEmptyRowsIncluded) {
  pointTable = PointTable();
  ResetPointTable(1);  // a row announced but never written
  std::string csv;
  // Row 0 writes the fifteen column titles and row 1, reserved but never filled, still gives a
  // line of fifteen empty quoted cells.
  AppendPointTableCsvRow(pointTable, 0, csv);
  AppendPointTableCsvRow(pointTable, 1, csv);
  EXPECT_EQ(csv,
            "\"SBP-W2\",\"HDOP\",\"SVID#\",\"Msec\",\"UTC\",\"SVID List\",\"Lat\",\"Lon\","
            "\"Alt\",\"SOG\",\"COG\",\"Climb Rate\",\"EE_VEL\",\"EE_CR\",\"===RMC===\"\r\n"
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
  pointTable = PointTable();
}

// A query of nullopt means MapLinkUrl must refuse the coordinates and give no link.
struct LinkCase {
  std::string name;
  std::string lat, lon;
  std::optional<std::string> query;
};

// Lets gtest print the case's name in failure messages instead of the struct's raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class MapLinkTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MapLinkTable, QueriesThePointOrGivesNoLink) {
  const LinkCase& c = GetParam();
  const std::optional<std::string> url = MapLinkUrl("https://maps.example.com", c.lat, c.lon);
  if (!c.query) {
    EXPECT_EQ(url, std::nullopt);
  } else {
    EXPECT_EQ(url, "https://maps.example.com/maps?q=" + *c.query + "&spn=0.05636,0.011996&t=k  ");
  }
}

// Coordinates are whole numbers in units of 1e-7 degree: "-335012345" becomes "-33.5012345", and
// "-5000000" keeps its sign as "-0.5000000". The full int32 range is accepted. Empty text, stray
// characters, spaces, a decimal point, or 2147483648 (one past int32) give no link.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapLinkTable,
    ::testing::Values(LinkCase{"south_east", "-335012345", "1511234567", "-33.5012345,151.1234567"},
                      LinkCase{"zero", "0", "0", "0.0000000,0.0000000"},
                      LinkCase{"just_south", "-5000000", "7", "-0.5000000,0.0000007"},
                      LinkCase{"extremes", "-2147483648", "2147483647", "-214.7483648,214.7483647"},
                      LinkCase{"empty_cells", "", "", std::nullopt},
                      LinkCase{"lat_not_a_number", "12a", "5", std::nullopt},
                      LinkCase{"lon_with_spaces", "5", " 5", std::nullopt},
                      LinkCase{"decimal_point", "1.5", "5", std::nullopt},
                      LinkCase{"beyond_32_bits", "2147483648", "5", std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zq37
