// A log file from anywhere: the loader's record finder, every cell of every row of the point
// table, the table's CSV rows, the map link of every row, and the NMEA and
// PLT writers. Every numeric cell must read exactly as the C-locale printf
// writes the record's field; every line a writer makes must be whole.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_block.h"
#include "export/nmea_log_writer.h"
#include "export/plt_writer.h"
#include "fuzz/fuzz_input.h"
#include "logdata/csv_row.h"
#include "logdata/map_link.h"
#include "logdata/packed_utc.h"
#include "logdata/point_table.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_record.h"

namespace zq37::fuzz {
namespace {

uint32_t Le(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::string Printf(const char* format, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The cells of one record as printf writes them, from the record's bytes.
std::vector<std::string> ExpectedCells(uint32_t row, const uint8_t* r) {
  const int hdop = r[0];
  const int32_t lat = static_cast<int32_t>(Le(r + 12, 4));
  const int32_t lon = static_cast<int32_t>(Le(r + 16, 4));
  const int32_t alt = static_cast<int32_t>(Le(r + 20, 4));
  const unsigned cog = Le(r + 26, 2);
  UtcFields t;
  DecodePackedUtc(Le(r + 4, 4), t);
  // A second of 60 or more is a fix without a time yet.
  if (t.second >= 60) t = UtcFields{8, 1, 1, 0, 0, 0};
  return {Printf("%u", row),
          Printf("%2d.%d", hdop / 5, (hdop % 5) * 2),
          Printf("%d", r[1]),
          Printf("%u", Le(r + 2, 2)),
          Printf("%04d-%02d-%02d %02d:%02d:%02d", 2000 + t.yearSince2000, t.month, t.day, t.hour,
                 t.minute, t.second),
          Printf("%08xh", Le(r + 8, 4)),
          Printf("%d", lat),
          Printf("%d", lon),
          Printf("%d", alt),
          Printf("%3u cm/s", Le(r + 24, 2)),
          Printf("%u.%02u", cog / 100, cog % 100),
          Printf("%d", static_cast<int16_t>(Le(r + 28, 2))),
          Printf("%d", r[30]),
          Printf("%d", r[31])};
}

// "$...*hh": the two hex digits are the XOR of everything between.
bool ChecksumRight(std::string_view sentence) {
  if (sentence.size() < 4 || sentence[0] != '$') return false;
  const size_t star = sentence.rfind('*');
  if (star == std::string_view::npos || star + 3 != sentence.size()) return false;
  uint8_t x = 0;
  for (size_t i = 1; i < star; ++i) x ^= static_cast<uint8_t>(sentence[i]);
  return Printf("%02X", x) == sentence.substr(star + 1);
}

// The cells of a CSV line, undoing the quoting; false when it is not a line
// of quoted cells.
bool ParseCsvLine(std::string_view line, std::vector<std::string>& cells) {
  cells.clear();
  if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n") return false;
  size_t i = 0;
  for (;;) {
    if (i >= line.size() || line[i] != '"') return false;
    std::string cell;
    for (++i;; ++i) {
      if (i >= line.size()) return false;
      if (line[i] == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cell += '"';
          ++i;
          continue;
        }
        ++i;
        break;
      }
      cell += line[i];
    }
    cells.push_back(cell);
    if (line.substr(i) == "\r\n") return true;
    if (line[i] != ',') return false;
    ++i;
  }
}

void CheckLines(std::string_view text, bool nmea) {
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find("\r\n", from);
    Check(end != std::string_view::npos, "a writer's line is not ended by CR LF");
    const std::string_view line = text.substr(from, end - from);
    if (nmea) Check(ChecksumRight(line), "an NMEA sentence has a wrong checksum");
    from = end + 2;
  }
}

void CheckTable(const SbpRecords& records) {
  PointTable table;
  table.Reset(records.count);
  Check(table.AddRecords(records.first, records.count) == records.count, "rows not all added");
  std::array<FixedText, kPointTableColumns> cells;
  for (uint32_t row = 1; row <= records.count; ++row) {
    const uint8_t* r = records.first + size_t{row - 1} * kSbpRecordSize;
    const std::vector<std::string> expected = ExpectedCells(row, r);
    table.RowTexts(row, cells);
    for (size_t c = 0; c < expected.size(); ++c) {
      Check(cells[c].View() == expected[c], "a cell differs from printf");
      Check(table.CellText(row, static_cast<int>(c)).View() == expected[c],
            "a single cell differs from its row");
    }
    Check(ChecksumRight(cells[14].View()), "the row's sentence has a wrong checksum");

    std::string_view views[kPointTableColumns];
    for (int c = 0; c < kPointTableColumns; ++c) views[c] = cells[c].View();
    std::vector<std::string> parsed;
    Check(ParseCsvLine(FormatCsvRow(views), parsed), "a CSV row does not parse");
    Check(parsed.size() == kPointTableColumns, "a CSV row has the wrong number of cells");
    for (int c = 0; c < kPointTableColumns; ++c)
      Check(parsed[c] == views[c], "a CSV cell does not read back");

    const std::optional<std::string> link =
        MapLinkUrl("https://maps.example.com", cells[6].View(), cells[7].View());
    Check(link.has_value(), "no map link for a row's own cells");
    auto degrees = [](int32_t v) {
      const int64_t a = v < 0 ? -int64_t{v} : v;
      return Printf("%s%lld.%07lld", v < 0 ? "-" : "", static_cast<long long>(a / 10000000),
                    static_cast<long long>(a % 10000000));
    };
    const std::string point = degrees(static_cast<int32_t>(Le(r + 12, 4))) + "," +
                              degrees(static_cast<int32_t>(Le(r + 16, 4)));
    Check(link->find(point) != std::string::npos, "the map link does not hold the point");
  }
}

void CheckWriters(const SbpRecords& records) {
  static std::vector<char> out(kExportBufferBytes);
  for (uint32_t at = 0; at < records.count; at += kExportBlockRecords) {
    const uint32_t n = std::min<uint32_t>(records.count - at, kExportBlockRecords);
    const uint8_t* block = records.first + size_t{at} * kSbpRecordSize;
    const size_t nmea = WriteNmeaBlock(block, n, out.data());
    Check(nmea <= out.size(), "NMEA block overflows its buffer");
    CheckLines({out.data(), nmea}, true);
    uint32_t skipped = 0;
    const size_t plt = WritePltBlock(block, n, out.data(), false, &skipped);
    Check(plt <= out.size(), "PLT block overflows its buffer");
    CheckLines({out.data(), plt}, false);
    for (uint32_t i = 0; i < n; ++i) {
      const SbpRecord record = DecodeSbpRecord(block + size_t{i} * kSbpRecordSize);
      const std::optional<FixedText> line = FormatPltLine(record);
      if (!line) continue;
      const std::string position = Printf("%10.6f,%10.6f,", record.lat * 1e-7, record.lon * 1e-7);
      Check(line->View().substr(0, position.size()) == position,
            "PLT position differs from printf");
    }
  }
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  // The bytes as a loaded file holds them, in a buffer of exactly their size
  // so that a read past the end is caught. (Reading the file itself is left
  // out: it sets aside room for the largest file on every load.)
  const std::vector<uint8_t> file(data, data + size);
  const SbpRecords records = FindSbpRecords(file.data(), static_cast<uint32_t>(file.size()));
  Check(records.first >= file.data() &&
            records.first + records.byteCount == file.data() + file.size() &&
            records.count * kSbpRecordSize <= records.byteCount,
        "the records lie outside the file");
  LooksLikeSbpLog(file.data(), static_cast<uint32_t>(file.size()));
  CheckTable(records);
  CheckWriters(records);
  return 0;
}
