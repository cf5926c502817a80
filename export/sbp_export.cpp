#include "export/sbp_export.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "export/export_report.h"
#include "export/grid_csv.h"
#include "export/sbp_convert.h"
#include "export/sbp_split.h"
#include "link/utf8_path.h"

namespace zq37 {

namespace {

namespace fs = std::filesystem;

// The file name part of a path; its extension is everything from the last
// dot of the name. On Windows a folder ends in '\\' as well as '/', and a
// drive ("C:name") ends in ':'; elsewhere those are letters of a name.
std::string FileNamePart(const std::string& path) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\:");
#else
  const size_t slash = path.find_last_of('/');
#endif
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(PathFromUtf8(path), error);
}

// The closing line: the fixed text when the whole set was made, else the
// files that were.
std::string GeneratedLine(const std::string& baseName, const ExportReport& report) {
  if (report.EveryFileMade()) return baseName + ".kml(plt,nmea,gpx) files generated";
  std::string line;
  for (const std::string& file : report.made) line += (line.empty() ? "" : ", ") + file;
  return line.empty() ? "" : line + " generated";
}

}  // namespace

bool HasSbpExtension(const std::string& path) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return true;
  const std::string extension = name.substr(dot);
  return extension.find("sbp") != std::string::npos || extension.find("SBP") != std::string::npos;
}

std::string ExportBaseName(const std::string& path) {
  const std::string name = FileNamePart(path);
  return name.substr(0, name.find_last_of('.'));
}

SbpExportResult RunSbpExport(const std::string& sbpPath, const SbpExportOptions& options, Ui& ui) {
  SbpExportResult result;
  if (!IsFile(sbpPath)) {
    ui.SetBusyCursor(false);
    ui.ShowMessage(sbpPath + " not found!");
    result.statisticChanged = true;
    return result;
  }
  if (!HasSbpExtension(sbpPath)) {
    ui.ShowMessage("Wrong .SBP file Error");
    return result;
  }
  const std::string baseName = ExportBaseName(sbpPath);
  result.statisticChanged = true;
  ui.SetBusyCursor(true);
  ui.AppendMemoLine("converting...");

  ExportReport report;
  // The CSV is always the converted file's table, whatever the window
  // shows; it is written meanwhile and reported after the other files.
  GridCsvInBackground csv(sbpPath, baseName + ".csv");
  GpsBabelLogOptions gpsBabel;
  gpsBabel.splitTrack = options.splitTrack;
  gpsBabel.runsAtOnce = options.converterRunsAtOnce;
  const int status = options.splitSbp
                         ? SplitSbpFile(sbpPath, baseName, kSplitGapSeconds, ui, report)
                         : ConvertSbpFile(sbpPath, baseName, gpsBabel, ui, report);
  if (status != 0) {
    ui.SetBusyCursor(false);
    ui.ShowMessage(" Failed to generate KML file!");
    return result;
  }
  if (options.splitSbp) {
    for (const std::string& piece : report.made) ui.AppendMemoLine(piece + " created.");
  }

  csv.Finish(ui, report);

  if (!options.splitSbp) {
    const std::string line = GeneratedLine(baseName, report);
    if (!line.empty()) ui.AppendMemoLine(line);
    // Only a KML made now: one left by an earlier run would show another log.
    const std::string kml = baseName + ".kml";
    const bool kmlMade =
        std::find(report.made.begin(), report.made.end(), kml) != report.made.end();
    if (options.openKml && kmlMade) {
      std::error_code error;
      const fs::path absolute = fs::absolute(PathFromUtf8(kml), error);
      ui.OpenWithShell(error ? kml : absolute.string());
    }
  }
  ui.SetBusyCursor(false);
  result.everyFileMade = report.EveryFileMade();
  return result;
}

}  // namespace zq37
