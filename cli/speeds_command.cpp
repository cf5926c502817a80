// zq37 speeds FILE.sbp [--kmh] [--csv]: the speedsurfing results of an SBP
// log as a table (or CSV), with the samples left out and why. Standard output
// carries the table alone; what the window would show in a box goes to
// standard error. Its --help states the rules the results follow.
#include <cstdio>
#include <string>

#include "analysis/log_summary.h"
#include "analysis/results_table.h"
#include "analysis/rules_text.h"
#include "analysis/speed_results.h"
#include "analysis/utc_millis.h"
#include "cli/commands.h"
#include "logdata/sbp_loader.h"

namespace zq37::cli {

const char* SpeedsHelpDetails() {
  static const std::string details = std::string(
      "Each result with its start and end time (UTC), its distance and its speed;\n"
      "the five 10-second runs; the samples left out and why. CSV rows: 2s, 10s,\n"
      "5x10s, 10s_run1..10s_run5, 500m, nm, alpha500, 1h, distance; a result that\n"
      "is absent has empty fields.\n"
      "\n"
      "Rules:\n") + analysis::kSpeedRulesText;
  return details.c_str();
}

namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void WriteCsv(const analysis::SpeedResults& results) {
  std::fputs(analysis::ResultsTable(results, ',').c_str(), stdout);
}

void WriteTable(const analysis::SpeedResults& results, bool kmh) {
  const char* unit = kmh ? "km/h" : "kn";
  std::printf("%-16s %9s  %-24s  %-24s  %10s\n", "Result", unit, "Start (UTC)", "End (UTC)",
              "Distance");
  for (const analysis::NamedResult& row : analysis::ResultRows(results)) {
    const analysis::WindowResult& w = *row.result;
    if (!w.found) {
      std::printf("%-16s %9s\n", row.label, "-");
      continue;
    }
    const double speed = kmh ? analysis::ToKmh(w.speed) : analysis::ToKnots(w.speed);
    std::printf("%-16s %9s  %-24s  %-24s  %8s m\n", row.label, Fixed(speed, 3).c_str(),
                analysis::FormatUtcMillis(w.startMs).c_str(),
                analysis::FormatUtcMillis(w.endMs).c_str(), Fixed(w.distance, 1).c_str());
  }
}

}  // namespace

int RunSpeeds(Ui& ui, const std::string& sbpPath, const SpeedsOptions& options) {
  const SbpFileImage image = LoadSbpFile(sbpPath);
  if (image.result != kSbpLoadOk) {
    ui.ShowMessage("Load SBP failed!");
    ui.ShowMessage(LoadFailureLine(sbpPath, image));
    return 1;
  }
  if (!LooksLikeSbpLog(image.bytes.data(), image.byteCount)) {
    ui.ShowMessage(NotALogWarning(sbpPath));
  }
  if (image.truncated) {
    ui.ShowMessage("Only the first " + std::to_string(kMaxSbpFileBytes) + " bytes of " + sbpPath +
                   " were loaded.");
  }
  const analysis::SpeedAnalysis analysis =
      analysis::AnalyseSbpBytes(image.bytes.data(), image.byteCount);
  if (options.csv) {
    WriteCsv(analysis.results);
    // The CSV stays machine-readable; the account of the samples goes aside,
    // after it where both reach one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", analysis::LogSummary(analysis.log).c_str());
  } else {
    WriteTable(analysis.results, options.kmh);
    std::printf("\n%s\n", analysis::LogSummary(analysis.log).c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace zq37::cli
