#include "export/gpsbabel_log.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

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

// GPSBabel's words on one line, short enough for the message log.
std::string OneLine(std::string text) {
  constexpr size_t kMaxChars = 300;
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.size() > kMaxChars) text = text.substr(0, kMaxChars) + "...";
  return text;
}

// Why the run did not make `file`, or empty when it did.
std::string WhyNotMade(const ProgramResult& result, const fs::path& file, uint32_t limitMs) {
  const std::string said = OneLine(result.output);
  const std::string saying = said.empty() ? "" : ": " + said;
  switch (result.outcome) {
    case ProgramResult::Outcome::kCannotStart:
      return std::string(kGpsBabelProgram) + " could not be started (" + result.startError +
             "); is GPSBabel installed?";
    case ProgramResult::Outcome::kTimedOut:
      return std::string(kGpsBabelProgram) + " did not finish within " +
             std::to_string(limitMs / 1000) + " s and was stopped";
    case ProgramResult::Outcome::kKilled:
      return std::string(kGpsBabelProgram) + " was ended by signal " +
             std::to_string(result.signal) + saying;
    case ProgramResult::Outcome::kExited:
      break;
  }
  if (result.exitStatus != 0) {
    return std::string(kGpsBabelProgram) + " failed with exit status " +
           std::to_string(result.exitStatus) + saying;
  }
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  if (error) return std::string(kGpsBabelProgram) + " wrote no file" + saying;
  if (size == 0) return std::string(kGpsBabelProgram) + " wrote an empty file" + saying;
  return "";
}

// A private folder beside the outputs where GPSBabel writes, so that a failed
// run never leaves a half-written file under the final name or destroys the
// file of an earlier run. It sees the NMEA file under its own name.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& nmeaFile) {
#ifdef _WIN32
    // No mkdtemp here: names are tried until one is free (making a folder
    // fails when its name is taken).
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, ".zq37-gpsbabel-%08x", static_cast<unsigned>(random()));
      std::error_code error;
      if (fs::create_directory(name, error)) {
        path_ = name;
      } else if (error) {
        error_ = error.message();
        return;
      }
    }
    if (path_.empty()) {
      error_ = "no free name for a work folder";
      return;
    }
#else
    char pattern[] = ".zq37-gpsbabel-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      error_ = std::strerror(errno);
      return;
    }
    path_ = pattern;
#endif
    const fs::path inside = path_ / PathFromUtf8(nmeaFile);
    std::error_code error;
    fs::create_hard_link(PathFromUtf8(nmeaFile), inside, error);
    if (error) fs::copy_file(PathFromUtf8(nmeaFile), inside, error);
    if (error) {
      error_ = error.message();
      Remove();
    }
  }
  ~WorkFolder() { Remove(); }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  bool Ready() const { return !path_.empty(); }
  const fs::path& Path() const { return path_; }
  const std::string& Error() const { return error_; }

 private:
  void Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    path_.clear();
  }

  fs::path path_;
  std::string error_;
};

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
  const WorkFolder work(baseName + ".nmea");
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
    const std::string why = WhyNotMade(result, written, limitMs);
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
