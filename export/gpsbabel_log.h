// GPX and KML files of a log, made by the outside converter GPSBabel from the
// NMEA file that the export has just written (base + ".nmea"), GPX and KML
// at once. The command texts are fixed:
//
//   gpsbabel -t -i nmea -f  "run.nmea"  OPTION -o gpx -F   "run.gpx"
//   gpsbabel -t -i nmea -f  "run.nmea"  OPTION -o kml,lines=1,points=0,
//            line_width=5,line_color=A00000A0,floating=0 -F   "run.kml"
//
// where OPTION is empty, or, with "Split Log", the track filter
// -x track,split=1h,title="ZQ37LOG#%c" that starts a new track after a gap
// of more than an hour (GPSBabel expands %c itself).
//
// A log with records GPSBabel cannot place is given without them, and in
// pieces where its time goes back (gpsbabel_input.h); the commands then name
// the pieces in place of base + ".nmea".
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
#include <memory>
#include <string>
#include <vector>

#include "export/converter_run.h"
#include "export/export_report.h"
#include "export/side_by_side_runs.h"
#include "link/ui.h"
#include "logdata/sbp_loader.h"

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

// The box shown when GPSBabel was looked for in these folders and found in
// none: what it is needed for, each folder, and where to get it.
std::string GpsBabelMissingMessage(const std::vector<std::string>& searchedFolders);

// How long one run may take: a minute, and 15 s more per MiB of records
// (GPSBabel needs about 1 s per MiB here).
uint32_t GpsBabelTimeLimitMs(uint32_t recordBytes);

// What GPSBabel reads for a log, ready in a work folder of its own: the
// NMEA file itself for a clean log, else the records it can place, in
// pieces (see gpsbabel_input.h).
struct GpsBabelLogInput {
  std::unique_ptr<ConverterWorkFolder> work;
  std::vector<std::string> pieces;  // NMEA file names inside the work folder
};

// Chooses and writes the input, and tells the user in one line what GPX and
// KML leave out. False when there is nothing to give (no record with a real
// date and time, or no room to write it): base.gpx and base.kml are then
// reported as not made, and no converter runs.
bool PrepareGpsBabelLogInput(const std::string& baseName, const SbpRecords& records,
                             GpsBabelLogInput& input, Ui& ui, ExportReport& report);

struct GpsBabelLogOptions {
  bool splitTrack = true;    // "Split Log": a new track after an hour's gap
  uint32_t recordBytes = 0;  // the log's size without its header: sets the time limit
  // GPX and KML are made at once; 1 runs them one after the other, as the
  // program once did (bench/convert_bench measures both).
  size_t runsAtOnce = kConverterRunsAtOnce;
};

// Makes base.gpx and base.kml in the current working directory, side by
// side, and adds each to the report as made or not made, with its own
// reason. A log given in several pieces with "Split Log" is first split
// piece by piece (two at a time) into GPX tracks, which the two final runs
// then join.
void RunGpsBabelForLog(const std::string& baseName, const GpsBabelLogInput& input,
                       const GpsBabelLogOptions& options, Ui& ui, ExportReport& report);

}  // namespace zq37
