#include "export/gpsbabel_log.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "export/converter_run.h"
#include "export/gpsbabel_input.h"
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

// When the converter was looked for and not found, one box says what it is
// for, every folder it was looked for in, and where to get it. Said once per
// conversion, whatever number of runs found no converter.
void SayWhenGpsBabelIsMissing(const std::vector<ProgramResult>& results, bool& said, Ui& ui) {
  for (const ProgramResult& result : results) {
    if (said || result.outcome != ProgramResult::Outcome::kCannotStart ||
        result.searchedFolders.empty()) {
      continue;
    }
    ui.ShowMessage(GpsBabelMissingMessage(result.searchedFolders));
    said = true;
  }
}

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

// The NMEA file of piece `piece` of a log given in pieces.
std::string PieceName(size_t piece) {
  char name[32];
  std::snprintf(name, sizeof name, "part-%03u.nmea", static_cast<unsigned>(piece));
  return name;
}

// One piece split into tracks at gaps of an hour, as GPX.
std::vector<std::string> PieceTrackArguments(const std::string& piece, const std::string& gpx) {
  std::vector<std::string> words = GpsBabelLogArguments(GpsBabelLogOutput::kGpx, "", true);
  // gpsbabel -t -i nmea -f .nmea -x FILTER -o gpx -F .gpx
  words[5] = piece;
  words.back() = gpx;
  return words;
}

// The command of one output with `inputs` (in `format`) read in place of
// base + ".nmea", one track each, and no track filter.
std::vector<std::string> JoiningArguments(GpsBabelLogOutput output, const std::string& baseName,
                                          const std::string& format,
                                          const std::vector<std::string>& inputs) {
  std::vector<std::string> words = GpsBabelLogArguments(output, baseName, false);
  // gpsbabel -t -i nmea -f base.nmea -o FORMAT -F OUT
  words[3] = format;
  words.erase(words.begin() + 4, words.begin() + 6);
  std::vector<std::string> reads;
  for (const std::string& input : inputs) reads.insert(reads.end(), {"-f", input});
  words.insert(words.begin() + 4, reads.begin(), reads.end());
  return words;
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

std::string GpsBabelMissingMessage(const std::vector<std::string>& searchedFolders) {
  std::string text =
      "GPSBabel is needed to make GPX and KML files, and it was not found. It was looked for "
      "in:";
  for (const std::string& folder : searchedFolders) text += "\n  " + folder;
  text +=
      "\nGet GPSBabel from https://www.gpsbabel.org, install it (or put the folder of "
      "gpsbabel.exe on PATH), and convert the log again.";
  return text;
}

uint32_t GpsBabelTimeLimitMs(uint32_t recordBytes) {
  constexpr uint32_t kBaseMs = 60000;
  constexpr uint32_t kPerMiBMs = 15000;
  return kBaseMs + static_cast<uint32_t>((uint64_t{recordBytes} * kPerMiBMs) >> 20);
}

bool PrepareGpsBabelLogInput(const std::string& baseName, const SbpRecords& records,
                             GpsBabelLogInput& input, Ui& ui, ExportReport& report) {
  const std::vector<std::string> outputs = {baseName + ".gpx", baseName + ".kml"};
  const std::string nmeaFile = baseName + ".nmea";
  const GpsBabelInput plan = PlanGpsBabelInput(records);
  const std::string nothing = WhyNoGpsBabelInput(plan);
  if (!nothing.empty()) {
    report.NotMade(ui, outputs, nothing);
    return false;
  }
  const std::string note = GpsBabelInputNote(plan, baseName);
  if (!note.empty()) ui.AppendMemoLine(note);

  input.work = std::make_unique<ConverterWorkFolder>();
  input.pieces.clear();
  if (plan.Pieces() == 1) {
    input.pieces.push_back(nmeaFile);
  } else {
    for (size_t piece = 0; piece < plan.Pieces(); ++piece) input.pieces.push_back(PieceName(piece));
  }
  std::string why;
  if (!input.work->Ready()) {
    why = "no work folder for " + std::string(kGpsBabelProgram) + " (" + input.work->Error() + ")";
  } else if (plan.WholeLog()) {
    if (!input.work->AddInput(nmeaFile)) {
      why = std::string(kGpsBabelProgram) + " cannot be given " + nmeaFile + " (" +
            input.work->Error() + ")";
    }
  } else {
    const std::string error =
        WriteGpsBabelPieces(records, plan, input.work->Path().string(), input.pieces);
    if (!error.empty()) {
      why = "the records for " + std::string(kGpsBabelProgram) + " could not be written (" + error +
            ")";
    }
  }
  if (!why.empty()) {
    report.NotMade(ui, outputs, why);
    input = GpsBabelLogInput{};
    return false;
  }
  return true;
}

void RunGpsBabelForLog(const std::string& baseName, const GpsBabelLogInput& input,
                       const GpsBabelLogOptions& options, Ui& ui, ExportReport& report) {
  const std::vector<std::string> outputs = {baseName + ".gpx", baseName + ".kml"};
  const uint32_t limitMs = GpsBabelTimeLimitMs(options.recordBytes);
  const std::string folder = input.work->Path().string();
  auto runIn = [&](std::vector<std::string> arguments) {
    ProgramRun run;
    run.arguments = std::move(arguments);
    run.workingDirectory = folder;
    run.environment = {kConverterTimeZone};
    run.timeLimitMs = limitMs;
    return run;
  };
  const GpsBabelLogOutput kinds[] = {GpsBabelLogOutput::kGpx, GpsBabelLogOutput::kKml};
  bool saidMissing = false;

  std::vector<ProgramRun> finalRuns;
  if (input.pieces.size() == 1) {
    for (const GpsBabelLogOutput kind : kinds) {
      finalRuns.push_back(runIn(GpsBabelLogArguments(kind, baseName, options.splitTrack)));
    }
  } else if (!options.splitTrack) {
    for (const GpsBabelLogOutput kind : kinds) {
      finalRuns.push_back(runIn(JoiningArguments(kind, baseName, "nmea", input.pieces)));
    }
  } else {
    // The track filter takes one track at a time: each piece is split on
    // its own, and the final runs join the pieces' tracks.
    std::vector<ProgramRun> pieceRuns;
    std::vector<std::string> pieceTracks;
    for (const std::string& piece : input.pieces) {
      pieceTracks.push_back(piece.substr(0, piece.rfind('.')) + ".gpx");
      pieceRuns.push_back(runIn(PieceTrackArguments(piece, pieceTracks.back())));
    }
    const std::vector<ProgramResult> results =
        RunProgramsSideBySide(pieceRuns, options.runsAtOnce, ui);
    SayWhenGpsBabelIsMissing(results, saidMissing, ui);
    bool everyPiece = true;
    for (size_t piece = 0; piece < results.size(); ++piece) {
      const std::string why = WhyNotMade(kGpsBabelProgram, kGpsBabelMissingHint, results[piece],
                                         input.work->Path() / pieceTracks[piece], limitMs);
      if (why.empty()) continue;
      everyPiece = false;
      report.NotMade(ui, outputs,
                     "part " + std::to_string(piece + 1) + " of " + std::to_string(results.size()) +
                         " of the log: " + why);
    }
    if (!everyPiece) return;
    for (const GpsBabelLogOutput kind : kinds) {
      finalRuns.push_back(runIn(JoiningArguments(kind, baseName, "gpx", pieceTracks)));
    }
  }

  const std::vector<ProgramResult> results =
      RunProgramsSideBySide(finalRuns, options.runsAtOnce, ui);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const std::string& file = outputs[i];
    const fs::path written = input.work->Path() / PathFromUtf8(file);
    const std::string why =
        WhyNotMade(kGpsBabelProgram, kGpsBabelMissingHint, results[i], written, limitMs);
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
  SayWhenGpsBabelIsMissing(results, saidMissing, ui);
}

}  // namespace zq37
