// What a Speeds window shows, the same in every window: the sessions of a
// log and which of them is chosen (or all of them, with the best of each
// result), the stretch the rider has chosen on the plot, and the stretches
// left out. The windows draw it; this decides what there is to draw and
// puts it in words.
//
// The chooser's entries are "All sessions: best of each result" followed by
// one entry per session, or the one session alone for a log of one (which
// then shows no chooser and looks as a log always did).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/file_speeds.h"
#include "analysis/speed_results.h"

namespace zq37::analysis {

// "Session 2: 2024-06-01 15:00:00 UTC, 0:14:15, 6.9 km", a chooser's entry.
std::string SessionEntry(const FileSpeeds& file, size_t n);

class SpeedsChoice {
 public:
  static constexpr int kAllSessions = -1;
  static constexpr const char* kAllSessionsEntry = "All sessions: best of each result";
  static constexpr const char* kNoStretchChosen = "Shift+drag across the plot to choose a stretch.";

  // The log's records and the stretches left out of it before (the library
  // keeps them). It shows all sessions, or the one of a log of one.
  SpeedsChoice(std::vector<SbpRecord> records, std::vector<LeftOut> leftOut);
  // The rows point into what is shown: it stays where it was made.
  SpeedsChoice(const SpeedsChoice&) = delete;
  SpeedsChoice& operator=(const SpeedsChoice&) = delete;

  // The chooser: shown only for a log of several sessions.
  bool HasChooser() const { return file_.sessions.size() > 1; }
  std::vector<std::string> ChooserEntries() const;
  int SessionOfEntry(int entry) const { return HasChooser() ? entry - 1 : entry; }
  int EntryOfSession(int session) const { return HasChooser() ? session + 1 : session; }

  // Shows all sessions or one (counted from 0); false for no such session.
  bool Choose(int session);
  int Chosen() const { return session_; }
  // What the table, the plot and the track show now.
  const SpeedAnalysis& Shown() const { return shown_; }
  const std::vector<NamedResult>& Rows() const { return rows_; }
  // The log summary of what is shown, with the records the rider left out.
  std::string Summary() const;
  const FileSpeeds& File() const { return file_; }

  // The stretch the next "Leave out" takes (either end first); the line
  // that says which it is.
  void ChooseStretch(int64_t fromMs, int64_t toMs);
  const std::optional<LeftOut>& ChosenStretch() const { return chosen_; }
  std::string ChosenStretchLine() const;
  bool CanLeaveOut() const { return chosen_ && chosen_->toMs > chosen_->fromMs; }

  // The stretches as they would be with the chosen one left out too, or
  // with one of the list put back: the window keeps them (the library may
  // refuse) and then applies them with SetLeftOut.
  std::vector<LeftOut> WithChosenLeftOut() const;
  std::vector<LeftOut> WithoutEntry(size_t entry) const;
  // Every result computed again without these stretches; the chosen stretch
  // is forgotten once it is among them.
  void SetLeftOut(std::vector<LeftOut> stretches);
  const std::vector<LeftOut>& LeftOutSpans() const { return leftOut_; }
  // "Left out by you: 00:22:31–00:41:07, 14.2 km", one per stretch.
  std::vector<std::string> LeftOutLines() const;
  // The samples of the shown session(s) as logged that fall in each
  // stretch, to be drawn grey.
  std::vector<std::vector<Sample>> LeftOutSamples();

 private:
  void ShowChoice();

  const std::vector<SbpRecord> records_;
  std::vector<LeftOut> leftOut_;
  FileSpeeds file_;
  // The log as the watch logged it, for drawing what was left out; made
  // the first time a stretch is left out.
  std::optional<FileSpeeds> asLogged_;
  int session_ = kAllSessions;
  SpeedAnalysis shown_;
  std::vector<NamedResult> rows_;
  std::optional<LeftOut> chosen_;
};

}  // namespace zq37::analysis
