// The point table: its shape, its counters, and the text of every cell.
#include "logdata/point_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "logdata/point_table_csv.h"
#include "sim/packed_utc.h"
#include "sim/sailing_session.h"
#include "tests/logdata/record_bytes.h"

namespace zq37 {
namespace {

// pointTable is a shared table, so each test starts from a fresh default table and leaves one
// behind; the default shape is 200000 rows and 14 columns until the first reset, as the last tests
// show.
class PointTableTest : public ::testing::Test {
 protected:
  void SetUp() override { pointTable = PointTable(); }
  void TearDown() override { pointTable = PointTable(); }

  // Static because the table it reads is the shared pointTable, not fixture state.
  static std::string Cell(uint32_t row, int column) {
    return pointTable.CellText(row, column).Str();
  }
  static std::vector<std::string> Row(uint32_t row) {
    std::vector<std::string> cells;
    for (int c = 0; c < pointTable.ColumnCount(); ++c) cells.push_back(Cell(row, c));
    return cells;
  }
};

// Row 0 holds the headings and records fill rows from 1, so announcing one record gives two rows.
TEST_F(PointTableTest, HeadingsAndTheCellsOfARecord) {
  ResetPointTable(1);
  const test::RecordBytes record = test::EncodeRecord(test::WorkedExampleFix());
  EXPECT_EQ(AddRecordsToPointTable(record.data(), 1), 1u);

  ASSERT_EQ(pointTable.RowCount(), 2u);
  ASSERT_EQ(pointTable.ColumnCount(), 15);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"SBP-W2", "HDOP", "SVID#", "Msec", "UTC", "SVID List",
                                              "Lat", "Lon", "Alt", "SOG", "COG", "Climb Rate",
                                              "EE_VEL", "EE_CR", "===RMC==="}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{
                        "1", " 1.4", "9", "200", "2014-03-05 12:34:56", "0434a2a4h", "225012345",
                        "-1133456789", "-1234", "1000 cm/s", "123.45", "-17", "8", "200",
                        "$GPRMC,123456.200,A,2230.0741,N,11320.7407,W,19.44,123.45,050314,,*2A"}));
}

// change edits the worked-example fix before it is encoded; column and text name the one cell that
// is checked.
struct CellCase {
  std::string name;
  std::function<void(sim::LogFix&)> change;
  int column;
  std::string text;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class PointTableCells : public PointTableTest, public ::testing::WithParamInterface<CellCase> {};

// The fix is changed before encoding, so the case runs through the same record bytes the reader
// would see, and only the named cell of row 1 is compared.
TEST_P(PointTableCells, FormatsTheField) {
  sim::LogFix fix = test::WorkedExampleFix();
  GetParam().change(fix);
  const test::RecordBytes record = test::EncodeRecord(fix);
  ResetPointTable(1);
  AddRecordsToPointTable(record.data(), 1);
  EXPECT_EQ(Cell(1, GetParam().column), GetParam().text);
}

// Column indexes follow the heading row: HDOP, UTC, SVID List, SOG, COG and the RMC sentence.
constexpr int kHdop = 1, kUtc = 4, kSvidList = 5, kSog = 9, kCog = 10, kRmc = 14;

INSTANTIATE_TEST_SUITE_P(
    Cases, PointTableCells,
    ::testing::Values(
        CellCase{"hdop_0", [](sim::LogFix& f) { f.hdop = 0; }, kHdop, " 0.0"},
        CellCase{"hdop_10", [](sim::LogFix& f) { f.hdop = 10; }, kHdop, " 2.0"},
        CellCase{"hdop_255", [](sim::LogFix& f) { f.hdop = 255; }, kHdop, "51.0"},
        CellCase{"svid_list_small", [](sim::LogFix& f) { f.svidList = 0xA; }, kSvidList,
                 "0000000ah"},
        CellCase{"sog_5", [](sim::LogFix& f) { f.sog = 5; }, kSog, "  5 cm/s"},
        CellCase{"cog_5", [](sim::LogFix& f) { f.cog = 5; }, kCog, "0.05"},
        CellCase{"cog_35999", [](sim::LogFix& f) { f.cog = 35999; }, kCog, "359.99"},
        CellCase{"utc_0_shown_as_decoded", [](sim::LogFix& f) { f.utc = 0; }, kUtc,
                 "2255-12-00 00:00:00"},
        CellCase{"utc_december",
                 [](sim::LogFix& f) {
                   // December 31 of 2014 packs as month count 180, the same boundary the decoder
                   // tests check, and comes back as the same date and time.
                   f.utc = sim::PackUtc({2014, 12, 31, 23, 59, 59});
                 },
                 kUtc, "2014-12-31 23:59:59"},
        CellCase{"second_60_means_2008", [](sim::LogFix& f) { f.utc = (f.utc & ~0x3Fu) | 60; },
                 kUtc, "2008-01-01 00:00:00"},
        CellCase{"second_63_in_the_sentence", [](sim::LogFix& f) { f.utc = (f.utc & ~0x3Fu) | 63; },
                 kRmc, "$GPRMC,000000.200,A,2230.0741,N,11320.7407,W,19.44,123.45,010108,,*26"},
        CellCase{"latitude_just_south",
                 [](sim::LogFix& f) {
                   // -5000000 in units of 1e-7 degrees is 0.5 degrees south, that is 0 degrees 30
                   // minutes: the sign becomes the S letter and the degrees are written as 00.
                   f.lat = -5000000;
                   f.lon = 5000000;
                 },
                 kRmc, "$GPRMC,123456.200,A,0030.0000,S,00030.0000,E,19.44,123.45,050314,,*21"},
        // Less than a degree west of Greenwich: whole degrees 0, still west.
        CellCase{"longitude_just_west_near_london",
                 [](sim::LogFix& f) {
                   // 515074000 is 51.5074 degrees; 0.5074 times 60 gives 30.4440 minutes, written
                   // 5130.4440,N.
                   f.lat = 515074000;
                   // -1278000 is 0.1278 degrees west; 0.1278 times 60 gives 7.6680 minutes,
                   // written 00007.6680,W with the zero degrees padded to three digits.
                   f.lon = -1278000;
                 },
                 kRmc, "$GPRMC,123456.200,A,5130.4440,N,00007.6680,W,19.44,123.45,050314,,*22"},
        CellCase{"msec_over_999_in_the_sentence", [](sim::LogFix& f) { f.msec = 1234; }, kRmc,
                 "$GPRMC,123456.234,A,2230.0741,N,11320.7407,W,19.44,123.45,050314,,*2D"}),
    [](const auto& info) { return info.param.name; });

// Records are 32 bytes each, and the count each add returns is the total added since the last
// reset, not the count of that call.
TEST_F(PointTableTest, CountersRunAcrossAddsAndRestartAtAReset) {
  // Three records of all FFh bytes, so the byte sum is easy to work out: 96 bytes times 255.
  std::vector<uint8_t> records(3 * 32, 0xFF);
  ResetPointTable(3);
  EXPECT_EQ(AddRecordsToPointTable(records.data(), 2), 2u);
  EXPECT_EQ(Cell(3, 0), "") << "a row no record has reached is empty";
  EXPECT_EQ(AddRecordsToPointTable(records.data() + 64, 1), 3u);
  EXPECT_EQ(Cell(3, 0), "3");
  EXPECT_EQ(pointTable.RecordByteSum(), 96u * 255);

  // The sum wraps at 32 bits: 2^24 bytes of FFh add up to 2^32 - 2^24.
  std::vector<uint8_t> many((1u << 24) + 32, 0xFF);
  // Announcing zero records leaves only the heading row, yet the added records still count toward
  // the byte sum.
  ResetPointTable(0);
  EXPECT_EQ(pointTable.RecordByteSum(), 0u);
  AddRecordsToPointTable(many.data(), static_cast<uint32_t>(many.size() / 32));
  AddRecordsToPointTable(many.data(), static_cast<uint32_t>(many.size() / 32));
  // The expected sum is worked out in 64 bits and then cut to 32, so it equals what a 32-bit sum
  // that wraps would reach.
  EXPECT_EQ(pointTable.RecordByteSum(), static_cast<uint32_t>(2 * uint64_t{many.size()} * 255));
  EXPECT_EQ(pointTable.RowCount(), 1u);
  EXPECT_EQ(Cell(1, 0), "") << "records past the announced count lie outside the rows";
}

TEST_F(PointTableTest, TakingAFilesBytesGivesTheTableAddingThemGives) {
  // A file image: a 64-byte header, three records, and 5 bytes of a fourth.
  std::vector<uint8_t> file(64, 0xEE);
  for (int latitude : {225012345, -335012345, 100}) {
    sim::LogFix fix = test::WorkedExampleFix();
    fix.lat = latitude;
    const test::RecordBytes bytes = test::EncodeRecord(fix);
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  file.insert(file.end(), 5, 0x11);

  ResetPointTable(3);
  // The pointer skips the 64-byte header, so Add sees only the records.
  AddRecordsToPointTable(file.data() + 64, 3);
  std::vector<std::string> added;
  for (uint32_t row = 0; row <= 3; ++row) {
    for (int c = 0; c < kPointTableColumns; ++c) added.push_back(Cell(row, c));
  }
  const uint32_t addedSum = pointTable.RecordByteSum();

  ResetPointTable(3);
  // Take gets the whole file image with the header offset and must give the same cells and the
  // same sum as the add above.
  EXPECT_EQ(TakeRecordsIntoPointTable(ByteBuffer(file.begin(), file.end()), 64, 3), 3u);
  std::vector<std::string> taken;
  for (uint32_t row = 0; row <= 3; ++row) {
    for (int c = 0; c < kPointTableColumns; ++c) taken.push_back(Cell(row, c));
  }
  EXPECT_EQ(taken, added);
  EXPECT_EQ(pointTable.RecordByteSum(), addedSum);
  // Row 2 is the second record, and column 6 is Lat, which holds that record's latitude.
  EXPECT_EQ(Cell(2, 6), "-335012345");

  // More records than the bytes hold: only whole records count; later
  // records follow the last whole one.
  ResetPointTable(5);
  // Nine records are asked for but the bytes hold only three whole ones and 5 stray bytes, so 3 is
  // returned.
  EXPECT_EQ(TakeRecordsIntoPointTable(ByteBuffer(file.begin(), file.end()), 64, 9), 3u);
  // The next add continues at row 4 with the first record again, and the total goes up to 4.
  EXPECT_EQ(AddRecordsToPointTable(file.data() + 64, 1), 4u);
  EXPECT_EQ(Cell(4, 6), "225012345");
  // After an add, taking copies behind the rows already there.
  EXPECT_EQ(TakeRecordsIntoPointTable(ByteBuffer(file.begin(), file.end()), 64 + 32, 1), 5u);
  // Offset 96 is the second record, so row 5 gets its latitude while row 1 keeps the first.
  EXPECT_EQ(Cell(5, 6), "-335012345");
  EXPECT_EQ(Cell(1, 6), "225012345");
}

// The expected text is built row by row on one thread, and WritePointTableCsv must write exactly
// that text; 50001 records do not split evenly between two threads.
TEST_F(PointTableTest, ALargeTablesCsvFromTwoCoresIsTheRowsInOrder) {
  // Large enough to be shared between two threads, in blocks that do not
  // divide it evenly.
  constexpr uint32_t kRecords = 50001;
  const std::vector<uint8_t> log = sim::BuildSailingLog(3, kRecords);
  ResetPointTable(kRecords);
  AddRecordsToPointTable(log.data(), kRecords);
  std::string expected;
  for (uint32_t row = 0; row < pointTable.RowCount(); ++row) {
    AppendPointTableCsvRow(pointTable, row, expected);
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(WritePointTableCsv(pointTable, file));
  std::rewind(file);
  // The buffer is one byte longer than expected, so a longer file shows up as a different size
  // instead of being cut down to equal length.
  std::string written(expected.size() + 1, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  // Compares with == inside EXPECT_TRUE so a failure prints the two sizes rather than two huge
  // strings.
  EXPECT_TRUE(written == expected) << "sizes " << written.size() << " and " << expected.size();
}

// Before any reset the table has its designed 200000 rows and 14 columns; a reset adds a fifteenth
// column, narrows columns 11 to 13 to 20 and widens the last to 430.
TEST_F(PointTableTest, DesignedShapeUntilTheFirstResetThenNarrowStatusColumns) {
  EXPECT_EQ(pointTable.RowCount(), 200000u);
  EXPECT_EQ(pointTable.ColumnCount(), 14);
  EXPECT_EQ(Cell(0, 0), "");
  std::vector<int> widths;
  for (int c = 0; c < 14; ++c) widths.push_back(pointTable.ColumnWidth(c));
  EXPECT_EQ(widths, (std::vector<int>{64, 34, 34, 49, 113, 29, 80, 85, 53, 48, 38, 64, 52, 151}));

  ResetPointTable(0);
  widths.clear();
  for (int c = 0; c < 15; ++c) widths.push_back(pointTable.ColumnWidth(c));
  EXPECT_EQ(widths,
            (std::vector<int>{64, 34, 34, 49, 113, 29, 80, 85, 53, 48, 38, 20, 20, 20, 430}));
}

// Reset reports the row count including the heading, so announcing 4 gives "reset 5"; an add of
// zero records sends no event, and an add that goes past the announced count reports only the rows
// that exist.
TEST_F(PointTableTest, TellsItsListenerOfResetsAndWrittenRows) {
  struct Recorder : PointTableListener {
    std::vector<std::string> events;
    void PointTableReset(uint32_t rows) override {
      events.push_back("reset " + std::to_string(rows));
    }
    void PointRowsWritten(uint32_t first, uint32_t last) override {
      events.push_back("rows " + std::to_string(first) + ".." + std::to_string(last));
    }
  } recorder;
  pointTable.SetListener(&recorder);
  std::vector<uint8_t> records(5 * 32, 0);
  ResetPointTable(4);
  AddRecordsToPointTable(records.data(), 2);
  AddRecordsToPointTable(records.data(), 0);
  AddRecordsToPointTable(records.data(), 3);  // one more than announced
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"reset 5", "rows 1..2", "rows 3..4"}));
  // The recorder is a local, so the table is made to forget it before the recorder goes out of
  // scope.
  pointTable.SetListener(nullptr);
}

}  // namespace
}  // namespace zq37
