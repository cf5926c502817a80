#include "export/gpsbabel_log.h"

#include <filesystem>
#include <system_error>

#include "export/converter_run.h"
#include "link/program_run.h"
#include "link/utf8_path.h"

namespace zq37 {

namespace {

namespace fs = std::filesystem;

constexpr const char* kGpxCommand =
    "gpsbabel -t -i nmea -f  \"%s.nmea\"  %s -o gpx -F   \"%s.gpx\" ";
constexpr const char* kKmlCommand =
    "gpsbabel -t -i nmea -f  \"%s.nmea\"  %s -o "
    "kml,lines=1,points=0,line_width=5,line_color=A00000A0,floating=0 -F   \"%s.kml\" ";
constexpr const char* kSplitTrackOption = " -x track,split=1h,title=\"ZQ37LOG#%c\"";

// Stands for the base name while a command text is split into words: no
// command text holds it, so it marks exactly where the name goes.
constexpr char kBaseNameSlot = '\x01';

// GPSBabel writes every time in its GPX and KML files, the track titles'
// %c included, in UTC whatever its time zone; but with TZ unset it looks
// the local zone up again for every point. In UTC the same files take about
// a third of the time (bench/convert_bench).
const std::pair<std::string, std::string> kConverterTimeZone{"TZ", "UTC"};

constexpr const char* kGpsBabelMissingHint = "; is GPSBabel installed?";

// Fills the "%s" of the template with the values in order. Values are not
// read for "%s" themselves.
std::string Fill(const char* pattern, const std::string& base, const std::string& option) {
  const std::string values[] = {base, option, base};
  std::string text;
  size_t next = 0;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's' && next < 3) {
      text += values[next++];
      ++p;
    } else {
      text += *p;
    }
  }
  return text;
}

const char* CommandPattern(GpsBabelLogOutput output) {
  return output == GpsBabelLogOutput::kGpx ? kGpxCommand : kKmlCommand;
}

std::string Option(bool splitTrack) { return splitTrack ? kSplitTrackOption : ""; }

std::string Extension(GpsBabelLogOutput output) {
  return output == GpsBabelLogOutput::kGpx ? ".gpx" : ".kml";
}

}  // namespace

std::string GpsBabelLogCommand(GpsBabelLogOutput output, const std::string& baseName,
                               bool splitTrack) {
  return Fill(CommandPattern(output), baseName, Option(splitTrack));
}

std::vector<std::string> GpsBabelLogArguments(GpsBabelLogOutput output, const std::string& baseName,
                                              bool splitTrack) {
  std::vector<std::string> words = SplitCommandWords(
      Fill(CommandPattern(output), std::string(1, kBaseNameSlot), Option(splitTrack)));
  for (std::string& word : words) {
    for (size_t at = word.find(kBaseNameSlot); at != std::string::npos;
         at = word.find(kBaseNameSlot, at + baseName.size())) {
      word.replace(at, 1, baseName);
    }
  }
  return words;
}

uint32_t GpsBabelTimeLimitMs(uint32_t recordBytes) {
  constexpr uint32_t kBaseMs = 60000;
  constexpr uint32_t kPerMiBMs = 15000;
  return kBaseMs + static_cast<uint32_t>((uint64_t{recordBytes} * kPerMiBMs) >> 20);
}

void RunGpsBabelForLog(const std::string& baseName, bool splitTrack, uint32_t recordBytes, Ui& ui,
                       ExportReport& report) {
  const ConverterWorkFolder work(baseName + ".nmea");
  const uint32_t limitMs = GpsBabelTimeLimitMs(recordBytes);
  for (const GpsBabelLogOutput output : {GpsBabelLogOutput::kGpx, GpsBabelLogOutput::kKml}) {
    const std::string file = baseName + Extension(output);
    if (!work.Ready()) {
      report.NotMade(
          ui, file,
          "no work folder for " + std::string(kGpsBabelProgram) + " (" + work.Error() + ")");
      continue;
    }
    ProgramRun run;
    run.arguments = GpsBabelLogArguments(output, baseName, splitTrack);
    run.workingDirectory = work.Path().string();
    run.environment = {kConverterTimeZone};
    run.timeLimitMs = limitMs;
    run.whileWaiting = [&ui] { ui.PumpMessages(); };
    const ProgramResult result = RunProgram(run);

    const fs::path written = work.Path() / PathFromUtf8(file);
    const std::string why =
        WhyNotMade(kGpsBabelProgram, kGpsBabelMissingHint, result, written, limitMs);
    if (!why.empty()) {
      report.NotMade(ui, file, why);
      continue;
    }
    std::error_code error;
    fs::rename(written, PathFromUtf8(file), error);
    if (error) {
      report.NotMade(ui, file, error.message());
      continue;
    }
    report.made.push_back(file);
  }
}

}  // namespace zq37
