// zq37 speeds FILE.sbp [--kmh] [--csv] [--session N] [--leave-out FROM/TO]...:
// the speedsurfing results of an SBP log as a table (or CSV), session by
// session and then the best of each, with the samples left out and why.
// Standard output carries the table alone; what the window would show in a
// box goes to standard error. Its --help states the rules the results follow.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "analysis/file_speeds.h"
#include "analysis/log_summary.h"
#include "analysis/rules_text.h"
#include "analysis/session_text.h"
#include "analysis/sessions_table.h"
#include "analysis/speed_results.h"
#include "analysis/utc_millis.h"
#include "cli/commands.h"
#include "logdata/sbp_loader.h"

namespace zq37::cli {

// Builds the help text once, in a function-local static, so the pointer it returns stays valid for
// the rest of the run; the shared rules text is appended after "Rules:".
const char* SpeedsHelpDetails() {
  static const std::string details =
      std::string(
          "Each result with its start and end time (UTC), its distance and its speed;\n"
          "the five 10-second runs; the samples left out and why. A log of several\n"
          "sessions (the log stops for more than an hour between them) gives one block\n"
          "per session, then the best of each result with the session it came from.\n"
          "\n"
          "--leave-out takes fixes out of the results as if the log did not hold them\n"
          "(a drive home with the watch still logging, a swim after a crash); the file\n"
          "is not changed. FROM and TO are UTC times as the table prints them,\n"
          "2024-06-01T12:10:00Z, or the time alone (12:10:00) when the log lies on one\n"
          "day; both ends belong to the stretch. Each stretch is listed under the\n"
          "results: \"Left out by you: 12:10:00\u201312:25:30, 14.2 km\".\n"
          "\n"
          "CSV columns: session (1 for the first; best for the best of each over the\n"
          "sessions), result, knots, kmh, start_utc, end_utc, distance_m, from_session\n"
          "(on best rows: the session the result came from). Results: 2s, 10s, 5x10s,\n"
          "10s_run1..10s_run5, 500m, nm, alpha500, 1h, distance; a result that is\n"
          "absent has empty fields. left_out rows give a stretch left out (its start,\n"
          "end and the distance sailed in it).\n"
          "\n"
          "Rules:\n") +
      analysis::kSpeedRulesText;
  return details.c_str();
}

namespace {

// Formats with printf's "%.*f", so the number of decimals is a parameter: Fixed(12.34567, 3) gives
// "12.346" and Fixed(1523.26, 1) gives "1523.3".
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// withSession: the best of each over several sessions, each naming its own.
void WriteTable(const analysis::SpeedResults& results, bool kmh, bool withSession) {
  // Only the heading names the unit; each row's speed is converted from the stored value below.
  const char* unit = kmh ? "km/h" : "kn";
  std::printf("%-16s %9s  %-24s  %-24s  %10s%s\n", "Result", unit, "Start (UTC)", "End (UTC)",
              "Distance", withSession ? "  Session" : "");
  for (const analysis::NamedResult& row : analysis::ResultRows(results)) {
    const analysis::WindowResult& w = *row.result;
    // A result that was not found prints its label and "-" alone, with no times, distance or
    // session.
    if (!w.found) {
      std::printf("%-16s %9s\n", row.label, "-");
      continue;
    }
    const double speed = kmh ? analysis::ToKmh(w.speed) : analysis::ToKnots(w.speed);
    // The distance goes in an 8-wide field followed by " m", which is 10 characters, as wide as
    // the "Distance" heading above it.
    std::printf("%-16s %9s  %-24s  %-24s  %8s m", row.label, Fixed(speed, 3).c_str(),
                analysis::FormatUtcMillis(w.startMs).c_str(),
                analysis::FormatUtcMillis(w.endMs).c_str(), Fixed(w.distance, 1).c_str());
    // Sessions are counted from 0 inside the results and printed from 1, as --session takes them.
    if (withSession) std::printf("  %7u", w.session + 1);
    std::printf("\n");
  }
}

void WriteLeftOut(const std::vector<analysis::LeftOutStretch>& stretches) {
  for (const analysis::LeftOutStretch& stretch : stretches) {
    std::printf("%s\n", analysis::LeftOutLine(stretch).c_str());
  }
}

// The samples that the user's --leave-out stretches removed from this session, summed over its
// stretches, so the summary can account for them.
uint32_t RecordsByYou(const analysis::SessionSpeeds& session) {
  uint32_t records = 0;
  for (const analysis::LeftOutStretch& stretch : session.leftOut) records += stretch.records;
  return records;
}

// One session's block: its heading when the log has more, its results, the
// stretches left out of it and the account of its samples.
void WriteSession(const analysis::FileSpeeds& file, size_t n, bool kmh) {
  const analysis::SessionSpeeds& session = file.sessions[n];
  // A one-session log gets no heading. A chosen session of a longer log still gets one.
  if (file.sessions.size() > 1) {
    std::printf("Session %zu of %zu: %s\n", n + 1, file.sessions.size(),
                analysis::SessionFacts(session).c_str());
  }
  WriteTable(session.analysis.results, kmh, false);
  WriteLeftOut(session.leftOut);
  std::printf("\n%s\n", analysis::LogSummary(session.analysis.log, RecordsByYou(session)).c_str());
}

// --session N counted from 1, as a session index; nothing (and the usage
// error said) when it names none.
std::optional<size_t> ChosenSession(const std::string& text, size_t sessions, int& status) {
  // strtoul skips a sign itself and would turn "-1" into a huge number, so a leading '-' or '+' is
  // refused explicitly. Empty text, trailing characters and 0 are refused too. With 3 sessions,
  // "2" gives index 1 and "4" is a usage error.
  char* end = nullptr;
  const unsigned long n = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || text[0] == '-' || text[0] == '+' || n == 0) {
    // status is set only on failure; the caller returns it as the exit status.
    status = UsageError("--session: '" + text + "' is no session number (1 is the first)");
    return std::nullopt;
  }
  if (n > sessions) {
    status = UsageError(
        "--session " + text + ": the log has " +
        (sessions == 1 ? std::string("one session") : std::to_string(sessions) + " sessions") +
        " (zq37 speeds FILE lists them)");
    return std::nullopt;
  }
  return n - 1;
}

}  // namespace

int RunSpeeds(Ui& ui, const std::string& sbpPath, const SpeedsOptions& options) {
  const SbpFileImage image = LoadSbpFile(sbpPath);
  // A file that does not load stops the command, while a file that does not look like a log only
  // draws a warning and is analysed anyway.
  if (image.result != kSbpLoadOk) {
    ui.ShowMessage("Load SBP failed!");
    ui.ShowMessage(LoadFailureLine(sbpPath, image));
    return 1;
  }
  if (!LooksLikeSbpLog(image.bytes.data(), image.byteCount)) {
    ui.ShowMessage(NotALogWarning(sbpPath));
  }
  // A truncated file is analysed on the bytes that were loaded.
  if (image.truncated) {
    ui.ShowMessage("Only the first " + std::to_string(kMaxSbpFileBytes) + " bytes of " + sbpPath +
                   " were loaded.");
  }
  // This first pass without stretches gives the session count for --session and the day for
  // parsing --leave-out times.
  analysis::FileSpeeds file = analysis::AnalyseSbpFileSpeeds(image.bytes.data(), image.byteCount);
  int status = 0;
  std::optional<size_t> only;
  if (options.session) {
    only = ChosenSession(*options.session, file.sessions.size(), status);
    if (!only) return status;
  }
  if (!options.leaveOut.empty()) {
    std::vector<analysis::LeftOut> stretches;
    // The day that a FROM or TO given as the time alone is taken on; it depends on the chosen
    // session.
    const std::optional<int64_t> day = analysis::SingleDay(file, only);
    for (const std::string& text : options.leaveOut) {
      std::string error;
      const std::optional<analysis::LeftOut> span = analysis::ParseLeftOut(text, day, error);
      // A stretch that cannot be parsed ends the command before anything is printed.
      if (!span) return UsageError("--leave-out: " + error);
      stretches.push_back(*span);
    }
    // The whole file is analysed again with every stretch removed; this second result replaces the
    // first.
    file = analysis::AnalyseSbpFileSpeeds(image.bytes.data(), image.byteCount, stretches);
    for (const analysis::LeftOutStretch& stretch : file.leftOut) {
      // A stretch holding no fix is only a warning; the run carries on.
      if (stretch.records > 0) continue;
      ui.ShowMessage("--leave-out " + analysis::LeftOutText(stretch.span) +
                     ": the log holds no fix in it, so it changes nothing.");
    }
  }
  if (options.csv) {
    std::fputs(analysis::SessionsTable(file, ',', only).c_str(), stdout);
    // The CSV stays machine-readable; the account of the samples goes aside,
    // after it where both reach one terminal.
    std::fflush(stdout);
    for (size_t n = 0; n < file.sessions.size(); ++n) {
      // With --session, only that session's account is written to standard error.
      if (only && *only != n) continue;
      const analysis::SessionSpeeds& session = file.sessions[n];
      std::fprintf(stderr, "%s\n",
                   analysis::LogSummary(session.analysis.log, RecordsByYou(session)).c_str());
    }
  } else if (only || file.sessions.size() <= 1) {
    // A log with no session at all still prints the table of best results and the account of an
    // empty log.
    if (file.sessions.empty()) {
      WriteTable(file.best, options.kmh, false);
      std::printf("\n%s\n", analysis::LogSummary(analysis::CleanLog{}).c_str());
    } else {
      // When no session is chosen, index 0 is the log's only session.
      WriteSession(file, only.value_or(0), options.kmh);
    }
  } else {
    for (size_t n = 0; n < file.sessions.size(); ++n) {
      WriteSession(file, n, options.kmh);
      std::printf("\n");
    }
    // Across several sessions, the best rows carry a Session column naming where each came from,
    // followed by every stretch left out of the file.
    std::printf("Best of each result over the %zu sessions:\n", file.sessions.size());
    WriteTable(file.best, options.kmh, true);
    WriteLeftOut(file.leftOut);
  }
  // A buffered write that fails only shows up at this flush, so it turns into exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace zq37::cli
