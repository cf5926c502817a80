// The NMEA 0183 checksum: the XOR of every character after the leading "$"
// (from the first character when there is none) to the end of the text,
// appended as "*" and two upper-case hexadecimal digits. The point table
// shows sentences without a line end; sentence files end each line with
// CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logdata/fixed_text.h"

namespace zq37 {

enum class NmeaLineEnd { kNone, kCrLf };

uint8_t NmeaChecksum(std::string_view sentence);

// Appends "*%02X", or "*%02X\r\n" with NmeaLineEnd::kCrLf.
void AppendNmeaChecksum(std::string& sentence, NmeaLineEnd lineEnd = NmeaLineEnd::kNone);
void AppendNmeaChecksum(FixedText& sentence, NmeaLineEnd lineEnd = NmeaLineEnd::kNone);

}  // namespace zq37
