// Cutting an SBP log into pieces at long gaps in time: base + "_X000.SBP",
// "_X001.SBP", ... in the current working directory, each a log of its own
// that begins with the source's 64-byte header when the source has one.
//
// A record starts a new piece when its time is valid, the record before it
// had a time (its year byte is not 0), and more than `maxGapSeconds` lie
// between the two. A gap that cannot be measured because a date names no
// calendar day (31 April) counts as short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/export_report.h"
#include "link/ui.h"

namespace zq37 {

// The records (counted from 0) at which a new piece starts; the first piece
// starts at 0 and is not listed.
std::vector<uint32_t> FindSplitPoints(const uint8_t* records, uint32_t count,
                                      uint32_t maxGapSeconds);

// "run_X000.SBP" for piece 0; more digits from piece 1000 on.
std::string SplitPieceName(const std::string& baseName, uint32_t piece);

// Loads the file and writes its pieces (none for a log without records),
// each reported as made or not made. Returns the loader's status: 0, or
// non-zero when the file could not be read and nothing was written. Makes
// no NMEA, PLT, GPX or KML file and leaves exportCounters as they are.
int SplitSbpFile(const std::string& sbpPath, const std::string& baseName, uint32_t maxGapSeconds,
                 Ui& ui, ExportReport& report);

}  // namespace zq37
