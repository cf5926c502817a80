// "Log Convert": one SBP log file into NMEA, PLT, CSV, GPX and KML files in
// the current working directory, named after the log (run.sbp gives
// run.nmea, run.plt, run.csv, run.gpx and run.kml); or, in split mode, into
// pieces run_X000.SBP, run_X001.SBP, ... cut at gaps of more than an hour,
// and run.csv.
//
// The window and the command line both run it; it talks to the user through
// the Ui: progress and results in the message log, refusals in message
// boxes, the hourglass meanwhile, and the gauge.
#pragma once

#include <cstddef>
#include <string>

#include "export/side_by_side_runs.h"
#include "link/ui.h"

namespace zq37 {

struct SbpExportOptions {
  bool splitSbp = false;   // "Split sbp": cut the log into pieces instead
  bool splitTrack = true;  // "Split Log": new GPX/KML track after an hour's gap
  bool openKml = false;    // "Google Earth View": open the KML when made
  // GPSBabel runs at once; 1 runs GPX and KML one after the other, the
  // order bench/convert_bench compares with.
  size_t converterRunsAtOnce = kConverterRunsAtOnce;
};

struct SbpExportResult {
  // The statistic label is to show ConvertStatisticText(exportCounters); false
  // when the file was refused before any work.
  bool statisticChanged = false;
  // Every file the run set out to make was made.
  bool everyFileMade = false;
};

// A path names an SBP log for the export when it has no extension or its
// extension holds "sbp" or "SBP" (".sbpx" passes, ".Sbp" and ".bin" do not).
bool HasSbpExtension(const std::string& path);

// The base name of the outputs: the file name without folder and extension.
std::string ExportBaseName(const std::string& path);

// The time gap, in seconds, beyond which split mode starts a new piece.
inline constexpr uint32_t kSplitGapSeconds = 3600;

SbpExportResult RunSbpExport(const std::string& sbpPath, const SbpExportOptions& options, Ui& ui);

}  // namespace zq37
