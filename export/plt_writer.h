// A log as an OziExplorer track (PLT) file: a six-line header, then one line
// per record whose time is valid, every line ended by CR LF:
//
//    25.123457,113.345679, 0,     -41,   41664.5000000, 25-Jan-2014, 12:00:00
//
// latitude and longitude in degrees ("%10.6f"), the track-break field (1 when
// a new track starts at the record), the altitude in feet, the OLE date
// ("%15.7f") and the date and time once more as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "logdata/fixed_text.h"
#include "logdata/sbp_record.h"

namespace zq37 {

// The header, its six lines with their CR LF.
extern const char kPltHeader[];

// Feet from centimetres, as the track files have always rounded them:
// truncation toward zero of (cm x 0.03280839 + 0.5). -50 cm is -1 ft.
int32_t AltitudeFeet(int32_t centimetres);

// The line of one record, or nothing when its time is not valid or its date
// names no calendar day (31 April).
std::optional<FixedText> FormatPltLine(const SbpRecord& record);

// Writes the lines of `count` records (at most kExportBlockRecords) to `out`,
// which holds kExportBufferBytes, after the header when `withHeader`.
// Returns the characters written. Records without a line are left out, one
// by one, and counted in *skipped when it is given.
size_t WritePltBlock(const uint8_t* records, uint32_t count, char* out, bool withHeader,
                     uint32_t* skipped = nullptr);

}  // namespace zq37
