/*
 * Makes the GPX and KML of one track's NMEA file with GPSBabel, then names the KML's track with a
 * companion program. RunGpsBabelForTrack sets the order: GPX, then KML, then naming only if the
 * KML was made. Each conversion runs in its own work folder under a one-minute limit, and its file
 * is then moved to the current directory. Every outcome goes to the shared ExportReport and the
 * memo.
 */
#include "export/gpsbabel_track.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "export/converter_run.h"
#include "export/gpsbabel_log.h"
#include "link/program_path.h"
#include "link/program_run.h"
#include "link/utf8_path.h"

namespace zq37 {

namespace {

namespace fs = std::filesystem;

// Both slots take the NMEA file name itself, so "run.nmea" yields "run.nmea.gpx".
constexpr const char* kGpxCommand = "gpsbabel -t -i nmea -f  \"%s\"   -o gpx -F   \"%s.gpx\" ";
constexpr const char* kKmlCommand =
    "gpsbabel -t -i nmea -f  \"%s\"  -o "
    "kml,lines=1,points=0,line_width=4,line_color=A000A000,floating=0 -F   \"%s.kml\" ";

// Stands for the file name while a command text is split into words.
constexpr char kNameSlot = '\x01';

// GPSBabel writes its times in UTC whatever its zone, and runs faster when
// it need not look the local zone up for every point.
const std::pair<std::string, std::string> kConverterTimeZone{"TZ", "UTC"};

constexpr const char* kGpsBabelMissingHint = "; is GPSBabel installed?";
constexpr const char* kNamingMissingHint = "; it comes with ZQ37 Utility: reinstall it";
// The helper edits one small file.
constexpr uint32_t kNamingTimeLimitMs = 20000;

// Every "%s" takes the same name, with no limit on their count. The name is appended and never
// rescanned, so a "%s" inside it stays as it is.
std::string Fill(const char* pattern, const std::string& name) {
  std::string text;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      text += name;
      ++p;
    } else {
      text += *p;
    }
  }
  return text;
}

const char* CommandPattern(GpsBabelTrackOutput output) {
  return output == GpsBabelTrackOutput::kGpx ? kGpxCommand : kKmlCommand;
}

// The user name as one harmless word of the track name.
std::string SafeNamePart(const std::string& text) {
  std::string part = text;
  for (char& c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '/' || c == '\\') c = '_';
  }
  return part;
}

ProgramRun RunIn(const std::string& folder, std::vector<std::string> arguments, uint32_t limitMs,
                 Ui& ui) {
  ProgramRun run;
  run.arguments = std::move(arguments);
  run.workingDirectory = folder;
  run.environment = {kConverterTimeZone};
  run.timeLimitMs = limitMs;
  // The callback holds ui by reference, so the run must not outlive it. It keeps the window
  // repainting while the program runs.
  run.whileWaiting = [&ui] { ui.PumpMessages(); };
  return run;
}

// One conversion, in a work folder; true when the file stands under its name.
bool Convert(GpsBabelTrackOutput output, const std::string& nmeaFile, Ui& ui,
             ExportReport& report) {
  const std::string file =
      nmeaFile + (output == GpsBabelTrackOutput::kGpx ? ".gpx" : ".kml");
  const ConverterWorkFolder work(nmeaFile);
  if (!work.Ready()) {
    report.NotMade(ui, file,
                   "no work folder for " + std::string(kGpsBabelProgram) + " (" + work.Error() + ")");
    return false;
  }
  // With 0 record bytes the limit is the base 60000 ms, a minute whatever the track's size.
  const uint32_t limitMs = GpsBabelTimeLimitMs(0);
  const ProgramResult result =
      RunProgram(RunIn(work.Path().string(), GpsBabelTrackArguments(output, nmeaFile), limitMs, ui));
  const fs::path written = work.Path() / PathFromUtf8(file);
  const std::string why =
      WhyNotMade(kGpsBabelProgram, kGpsBabelMissingHint, result, written, limitMs);
  if (!why.empty()) {
    report.NotMade(ui, file, why);
    return false;
  }
  std::error_code error;
  // Moves the file from the work folder to the same name relative to the current directory. On
  // failure, the system's message becomes the reason.
  fs::rename(written, PathFromUtf8(file), error);
  if (error) {
    report.NotMade(ui, file, error.message());
    return false;
  }
  report.made.push_back(file);
  ui.AppendMemoLine("--> " + file + " created ");
  return true;
}

}  // namespace

std::string GpsBabelTrackCommand(GpsBabelTrackOutput output, const std::string& nmeaFile) {
  return Fill(CommandPattern(output), nmeaFile);
}

std::vector<std::string> GpsBabelTrackArguments(GpsBabelTrackOutput output,
                                                const std::string& nmeaFile) {
  std::vector<std::string> words =
      SplitCommandWords(Fill(CommandPattern(output), std::string(1, kNameSlot)));
  for (std::string& word : words) {
    // The search resumes after the inserted name, so slot characters inside a name are not
    // replaced again.
    for (size_t at = word.find(kNameSlot); at != std::string::npos;
         at = word.find(kNameSlot, at + nmeaFile.size())) {
      word.replace(at, 1, nmeaFile);
    }
  }
  return words;
}

TrackOwner TrackOwnerOf(const std::string& deviceUserName, uint32_t deviceSerialNo) {
  TrackOwner owner;
  if (!deviceUserName.empty()) owner.userName = deviceUserName;
  owner.serialNo = deviceSerialNo;
  return owner;
}

std::string KmlTrackName(const TrackOwner& owner, int track) {
  char serial[16];
  // Zero-padded to nine digits; a ten-digit serial prints in full and still fits the buffer. Name
  // "user", serial 1234 and track 2 give "user_000001234_TRK_2".
  std::snprintf(serial, sizeof serial, "%09lu", static_cast<unsigned long>(owner.serialNo));
  return SafeNamePart(owner.userName) + "_" + serial + "_TRK_" + std::to_string(track);
}

std::string KmlNamingCommand(const std::string& name, const std::string& kmlFile) {
  // NameKmlTrack does not run this text; it passes the same three words as separate arguments.
  return std::string(kKmlNamingProgram) + " " + name + " " + kmlFile + " ";
}

std::string NameKmlTrack(const std::string& name, const std::string& kmlFile, Ui& ui) {
  // No working folder is given. WhyRunFailed checks only the run, since the helper edits the
  // existing file and makes none.
  const ProgramResult result = RunProgram(
      RunIn("", {FindCompanionProgram(kKmlNamingProgram), name, kmlFile}, kNamingTimeLimitMs, ui));
  return WhyRunFailed(kKmlNamingProgram, kNamingMissingHint, result, kNamingTimeLimitMs);
}

void RunGpsBabelForTrack(const std::string& nmeaFile, int track, const TrackOwner& owner, Ui& ui,
                         ExportReport& report) {
  ui.AppendMemoLine("--> " + nmeaFile + " created.");
  // A failed GPX does not stop the KML; only a failed KML skips naming.
  Convert(GpsBabelTrackOutput::kGpx, nmeaFile, ui, report);
  if (!Convert(GpsBabelTrackOutput::kKml, nmeaFile, ui, report)) return;

  const std::string kml = nmeaFile + ".kml";
  const std::string why = NameKmlTrack(KmlTrackName(owner, track), kml, ui);
  if (!why.empty()) {
    // The KML stands as GPSBabel wrote it, its track not named.
    ui.AppendMemoLine(kml + " track not named: " + why);
    // Pushed directly rather than through NotMade, so no second failure line is shown. The KML
    // stays in made as well, and EveryFileMade turns false.
    report.notMade.push_back(kml);
  }
}

}  // namespace zq37
