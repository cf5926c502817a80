// Cutting an SBP log into pieces at long gaps in time: base + "_X000.SBP",
// "_X001.SBP", ... in the current working directory, each a log of its own
// that begins with the source's 64-byte header when the source has one.
//
// A piece is a session, cut by the rule of logdata/sbp_sessions.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/export_report.h"
#include "link/ui.h"
#include "logdata/sbp_sessions.h"

namespace zq37 {

// "run_X000.SBP" for piece 0; more digits from piece 1000 on.
std::string SplitPieceName(const std::string& baseName, uint32_t piece);

// Loads the file and writes its pieces (none for a log without records),
// each reported as made or not made. Returns the loader's status: 0, or
// non-zero when the file could not be read and nothing was written. Makes
// no NMEA, PLT, GPX or KML file and leaves exportCounters as they are.
int SplitSbpFile(const std::string& sbpPath, const std::string& baseName, uint32_t maxGapSeconds,
                 Ui& ui, ExportReport& report);

}  // namespace zq37
