// GPX and KML files of a log, made by the outside converter GPSBabel from the
// NMEA file that the export has just written (base + ".nmea"), GPX first,
// then KML. The command texts are fixed:
//
//   gpsbabel -t -i nmea -f  "run.nmea"  OPTION -o gpx -F   "run.gpx"
//   gpsbabel -t -i nmea -f  "run.nmea"  OPTION -o kml,lines=1,points=0,
//            line_width=5,line_color=A00000A0,floating=0 -F   "run.kml"
//
// where OPTION is empty, or, with "Split Log", the track filter
// -x track,split=1h,title="ZQ37LOG#%c" that starts a new track after a gap
// of more than an hour (GPSBabel expands %c itself).
//
// Each text becomes an argument vector (double quotes group a word and are
// removed) with the base name always inside one argument, whatever it
// holds; no shell ever sees it. Each run is waited for, within a limit that
// grows with the log, while the window keeps repainting; its outcome is
// checked: a converter that cannot start, fails or makes no file is
// reported with the file it did not make and why, GPSBabel's own words
// included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/export_report.h"
#include "link/ui.h"

namespace zq37 {

enum class GpsBabelLogOutput { kGpx, kKml };

// The program, found on PATH.
inline constexpr const char* kGpsBabelProgram = "gpsbabel";

// The command text with the base name in place, as a user would type it.
std::string GpsBabelLogCommand(GpsBabelLogOutput output, const std::string& baseName,
                               bool splitTrack);

// The argument vector that is run for that text.
std::vector<std::string> GpsBabelLogArguments(GpsBabelLogOutput output, const std::string& baseName,
                                              bool splitTrack);

// How long one run may take: a minute, and 15 s more per MiB of records
// (GPSBabel needs about 1 s per MiB here).
uint32_t GpsBabelTimeLimitMs(uint32_t recordBytes);

// Runs both conversions in the current working directory and adds
// base.gpx and base.kml to the report as made or not made. `recordBytes`
// (the log's size without its header) sets the time limit.
void RunGpsBabelForLog(const std::string& baseName, bool splitTrack, uint32_t recordBytes, Ui& ui,
                       ExportReport& report);

}  // namespace zq37
