// Converting one SBP log: its NMEA sentences (base + ".nmea") and its PLT
// track (base + ".plt"), written in blocks of 4096 records through one
// buffer, then GPX and KML through GPSBabel. Files go to the current working
// directory under the base name.
#pragma once

#include <cstdint>
#include <string>

#include "export/export_report.h"
#include "export/gpsbabel_log.h"
#include "link/ui.h"
#include "logdata/sbp_loader.h"

namespace zq37 {

// Tells the user why a loaded file cannot be exported (false), or that it
// does not look like a log or was cut at the loader's limit (true: it is
// exported all the same).
bool LoadedForExport(const std::string& sbpPath, const SbpFileImage& image, Ui& ui);

// Loads the file, writes the NMEA and PLT files, runs GPSBabel when the NMEA
// file was written and the log holds a record it can place, and sets
// exportCounters. Returns the loader's status: 0 converted (see `report` for
// the files), non-zero when the file could not be read and nothing was
// written. The gauge follows the blocks and the window is pumped between
// them.
int ConvertSbpFile(const std::string& sbpPath, const std::string& baseName,
                   const GpsBabelLogOptions& gpsBabel, Ui& ui, ExportReport& report);

}  // namespace zq37
