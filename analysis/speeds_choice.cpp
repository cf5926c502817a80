/*
 * Holds a log's records and the stretches left out of it, analyses them into file_ on construction
 * and again on every SetLeftOut, and keeps shown_ and rows_ in step with the chosen session
 * through ShowChoice. The chosen stretch stays apart from leftOut_ until a list that contains it
 * is applied. The analysis of the log as logged is made only when left-out samples are first
 * drawn.
 */
#include "analysis/speeds_choice.h"

#include <algorithm>

#include "analysis/log_summary.h"
#include "analysis/session_text.h"
#include "analysis/utc_millis.h"

namespace zq37::analysis {

namespace {

// Characters 11 to 18 of the "YYYY-MM-DDTHH:MM:SS.sssZ" text are its HH:MM:SS.
std::string Clock(int64_t ms) { return FormatUtcMillis(ms).substr(11, 8); }

}  // namespace

std::string SessionEntry(const FileSpeeds& file, size_t n) {
  // Sessions are counted from 0 in code but from 1 for people: n = 1 reads "Session 2".
  return "Session " + std::to_string(n + 1) + ": " + SessionFacts(file.sessions[n]);
}

SpeedsChoice::SpeedsChoice(std::vector<SbpRecord> records, std::vector<LeftOut> leftOut)
    : records_(std::move(records)), leftOut_(std::move(leftOut)) {
  // Reads records_, not the moved-from parameter; HasChooser needs file_ filled before session_ is
  // set.
  file_ = AnalyseFileSpeeds(records_.data(), records_.size(), leftOut_);
  session_ = HasChooser() ? kAllSessions : 0;
  ShowChoice();
}

std::vector<std::string> SpeedsChoice::ChooserEntries() const {
  std::vector<std::string> entries;
  if (HasChooser()) entries.push_back(kAllSessionsEntry);
  for (size_t n = 0; n < file_.sessions.size(); ++n) entries.push_back(SessionEntry(file_, n));
  return entries;
}

bool SpeedsChoice::Choose(int session) {
  // Accepts kAllSessions (-1) up to the last session: with three sessions, -1, 0, 1 and 2.
  if (session < kAllSessions || session >= static_cast<int>(file_.sessions.size())) return false;
  // A log of one session has no view of all of them: it is that session.
  if (session == kAllSessions && !HasChooser()) return false;
  session_ = session;
  ShowChoice();
  return true;
}

void SpeedsChoice::ShowChoice() {
  // Every change of shown_ passes through here, so rows_, which point into shown_, are rebuilt
  // with it.
  if (file_.sessions.empty()) {
    shown_ = SpeedAnalysis{};
  } else if (session_ == kAllSessions) {
    shown_ = JoinedAnalysis(file_);
  } else {
    shown_ = file_.sessions[static_cast<size_t>(session_)].analysis;
  }
  rows_ = ResultRows(shown_.results);
}

std::string SpeedsChoice::Summary() const {
  // All sessions, or a log with no session, take the file's whole list; a chosen session takes
  // only its own stretches.
  const std::vector<LeftOutStretch>& stretches =
      session_ == kAllSessions || file_.sessions.empty()
          ? file_.leftOut
          : file_.sessions[static_cast<size_t>(session_)].leftOut;
  uint32_t byYou = 0;
  for (const LeftOutStretch& stretch : stretches) byYou += stretch.records;
  return LogSummary(shown_.log, byYou);
}

void SpeedsChoice::ChooseStretch(int64_t fromMs, int64_t toMs) {
  // Either drag direction gives fromMs <= toMs; equal ends are still chosen but CanLeaveOut
  // refuses them.
  if (toMs < fromMs) std::swap(fromMs, toMs);
  chosen_ = LeftOut{fromMs, toMs};
}

std::string SpeedsChoice::ChosenStretchLine() const {
  if (!chosen_) return kNoStretchChosen;
  return "Chosen: " + Clock(chosen_->fromMs) + "\u2013" + Clock(chosen_->toMs) + " (UTC)";
}

std::vector<LeftOut> SpeedsChoice::WithChosenLeftOut() const {
  std::vector<LeftOut> stretches = leftOut_;
  // The list is returned unchanged when no stretch of nonzero length is chosen.
  if (CanLeaveOut()) stretches.push_back(*chosen_);
  return stretches;
}

std::vector<LeftOut> SpeedsChoice::WithoutEntry(size_t entry) const {
  std::vector<LeftOut> stretches = leftOut_;
  // An entry past the end leaves the copy as it is.
  if (entry < stretches.size()) stretches.erase(stretches.begin() + static_cast<ptrdiff_t>(entry));
  return stretches;
}

void SpeedsChoice::SetLeftOut(std::vector<LeftOut> stretches) {
  // The chosen stretch is dropped only when an equal LeftOut is in the new list.
  if (chosen_ && std::find(stretches.begin(), stretches.end(), *chosen_) != stretches.end()) {
    chosen_.reset();
  }
  leftOut_ = std::move(stretches);
  file_ = AnalyseFileSpeeds(records_.data(), records_.size(), leftOut_);
  ShowChoice();
}

std::vector<std::string> SpeedsChoice::LeftOutLines() const {
  std::vector<std::string> lines;
  for (const LeftOutStretch& stretch : file_.leftOut) lines.push_back(LeftOutLine(stretch));
  return lines;
}

std::vector<std::vector<Sample>> SpeedsChoice::LeftOutSamples() {
  // One list per stretch, in the order of leftOut_.
  std::vector<std::vector<Sample>> greyed(leftOut_.size());
  if (leftOut_.empty()) return greyed;
  // The analysis without any stretch is made once and kept; records_ is const, so it never goes
  // stale.
  if (!asLogged_) asLogged_ = AnalyseFileSpeeds(records_.data(), records_.size());
  for (size_t n = 0; n < asLogged_->sessions.size(); ++n) {
    if (session_ != kAllSessions && static_cast<size_t>(session_) != n) continue;
    for (const Sample& s : asLogged_->sessions[n].analysis.log.samples) {
      for (size_t k = 0; k < leftOut_.size(); ++k) {
        // Both ends count; a sample in two overlapping stretches goes to the first of them alone.
        if (s.timeMs >= leftOut_[k].fromMs && s.timeMs <= leftOut_[k].toMs) {
          greyed[k].push_back(s);
          break;
        }
      }
    }
  }
  return greyed;
}

}  // namespace zq37::analysis
