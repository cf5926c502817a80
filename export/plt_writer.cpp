/*
 * Formats decoded SBP records as OziExplorer track lines and writes blocks of them into the
 * caller's buffer, after the fixed header when asked. FormatPltLine drops any record whose packed
 * time or calendar date does not decode, and WritePltBlock counts those drops.
 */
#include "export/plt_writer.h"

#include <cstring>

#include "logdata/calendar.h"
#include "export/export_block.h"

namespace zq37 {

const char kPltHeader[] =
    "OziExplorer Track Point File Version 2.1\r\n"
    "WGS 84\r\n"
    "Altitude is in feet,UTC \r\n"
    "Track \r\n"
    "0,2,255,GPS Track 0 ,0,0,2,8421376\r\n"
    "0\r\n";

namespace {

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

int32_t AltitudeFeet(int32_t centimetres) {
  // 1000 cm gives 32.81 + 0.5 = 33.31, truncated to 33 ft.
  return static_cast<int32_t>(centimetres * 0.03280839 + 0.5);
}

std::optional<FixedText> FormatPltLine(const SbpRecord& record) {
  UtcFields time;
  if (DecodePackedUtc(record.utc, time) != kUtcValid) return std::nullopt;
  const std::optional<double> oleDate = OleAutomationDate(time);
  if (!oleDate) return std::nullopt;

  FixedText line;
  // Latitude and longitude are scaled by 1e-7: 251234567 gives " 25.123457".
  line.AppendFixed(record.lat * 1e-7, 6, 10, ' ').Append(',');
  line.AppendFixed(record.lon * 1e-7, 6, 10, ' ').Append(',');
  // Gives 1 when eeVel holds the track-break bit, else 0, padded to two places.
  line.AppendDecimal((record.eeVel & kTrackBreakFlag) != 0 ? 1 : 0, 2).Append(',');
  line.AppendDecimal(AltitudeFeet(record.alt), 8).Append(", ");
  line.AppendFixed(*oleDate, 7, 15, ' ').Append(", ");
  line.AppendDecimal(time.day, 2, '0').Append('-').Append(kMonthNames[time.month - 1]);
  line.Append('-').AppendDecimal(2000 + time.yearSince2000, 2, '0').Append(", ");
  line.AppendDecimal(time.hour, 2, '0').Append(':').AppendDecimal(time.minute, 2, '0');
  line.Append(':').AppendDecimal(time.second, 2, '0').Append("\r\n");
  return line;
}

size_t WritePltBlock(const uint8_t* records, uint32_t count, char* out, bool withHeader,
                     uint32_t* skipped) {
  if (count > kExportBlockRecords) count = kExportBlockRecords;
  size_t length = 0;
  if (withHeader) {
    // The header is copied without its terminating NUL; only the first block of a file asks for
    // it.
    std::memcpy(out, kPltHeader, sizeof kPltHeader - 1);
    length = sizeof kPltHeader - 1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const std::optional<FixedText> line =
        FormatPltLine(DecodeSbpRecord(records + size_t{i} * kSbpRecordSize));
    if (!line) {
      // A skipped record writes nothing, so the buffer offset stays where it was.
      if (skipped != nullptr) ++*skipped;
      continue;
    }
    std::memcpy(out + length, line->View().data(), line->Size());
    length += line->Size();
  }
  return length;
}

}  // namespace zq37
