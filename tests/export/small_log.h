// The small log of the export's golden files: six records, each showing
// something the writers must get right, behind a 64-byte header.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "logdata/sbp_header.h"
#include "sim/packed_utc.h"
#include "tests/logdata/record_bytes.h"

namespace zq37::test {

inline std::vector<sim::LogFix> SmallLogFixes() {
  std::vector<sim::LogFix> fixes(6);
  // 0: the worked example; a new track starts here (bit 3 of eeVel).
  fixes[0] = WorkedExampleFix();
  // 1: minutes that round to 60 carry into the degrees (2600.0000,N);
  //    longitude exactly 0 is E; -50 cm is 0.00 m but -1 ft; msec past 999
//    (read modulo 1000, as the milliseconds of the minute are).
  fixes[1].utc = sim::PackUtc({2014, 3, 5, 12, 35, 0});
  fixes[1].msec = 1500;
  fixes[1].lat = 259999999;
  fixes[1].lon = 0;
  fixes[1].alt = -50;
  fixes[1].svCount = 12;
  // 2: second 60: in the NMEA file as it stands, not in the PLT file;
  //    latitude exactly 0 is N; -100 cm is -1.00 m and -2 ft.
  fixes[2].utc = sim::PackUtc({2014, 3, 5, 12, 35, 60});
  fixes[2].lat = 0;
  fixes[2].lon = -5000000;
  fixes[2].alt = -100;
  fixes[2].hdop = 10;
  // 3: 31 April names no day: left out of the PLT file alone. -0.5 degree
  //    is 0030.0000,S; 179.9999999 carries to 18000.0000,E; widest values.
  fixes[3].utc = sim::PackUtc({2014, 4, 31, 10, 0, 0});
  fixes[3].lat = -5000000;
  fixes[3].lon = 1799999999;
  fixes[3].alt = 150000;
  fixes[3].hdop = 255;
  fixes[3].svCount = 255;
  fixes[3].sog = 65535;
  fixes[3].cog = 35999;
  // 4: December (stored as month 12 of the year's count) in the southern
  //    and eastern hemispheres; bit 0 of eeVel is no track break.
  fixes[4].utc = sim::PackUtc({2014, 12, 31, 23, 59, 59});
  fixes[4].lat = -337654321;
  fixes[4].lon = 1512345678;
  fixes[4].alt = 99;
  fixes[4].eeVel = 0x01;
  fixes[4].sog = 5;
  fixes[4].cog = 5;
  // 5: an empty record (time 0: year byte 255, day 0): NMEA only.
  fixes[5] = sim::LogFix{};
  return fixes;
}

inline std::vector<uint8_t> RecordsOf(const std::vector<sim::LogFix>& fixes) {
  std::vector<uint8_t> bytes;
  for (const sim::LogFix& fix : fixes) {
    const RecordBytes record = EncodeRecord(fix);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

inline std::vector<uint8_t> SbpHeaderBytes() {
  std::array<uint8_t, kSbpHeaderSize> header;
  BuildSbpHeader(SbpIdentity{"RIDER", 12345678, 1, "V1.4Z0104O"}, header);
  return {header.begin(), header.end()};
}

// The header, then the records.
inline std::vector<uint8_t> SmallLogFile() {
  std::vector<uint8_t> file = SbpHeaderBytes();
  const std::vector<uint8_t> records = RecordsOf(SmallLogFixes());
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

}  // namespace zq37::test
