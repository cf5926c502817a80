// The Speeds window's choices: which session it shows, and the stretches
// the rider leaves out and puts back (what they mean is the shared
// SpeedsChoice; this shows it in Qt's controls).
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>

#include "app/speed_plot.h"
#include "app/speed_track_view.h"
#include "app/speeds_window.h"

namespace zq37 {

// Sessions below kAllSessions or past the last one are ignored. Nothing is redrawn when
// choice_.Choose reports no change.
void SpeedsWindow::ChooseSession(int session) {
  if (session < kAllSessions || session >= static_cast<int>(choice_.File().sessions.size())) {
    return;
  }
  const int index = choice_.EntryOfSession(session);
  // Moving the chooser only starts the round trip. The second call finds the index already equal,
  // and only then goes on to Choose and ShowChoice.
  if (sessionChooser->currentIndex() != index) {
    // The chooser's signal comes back here.
    sessionChooser->setCurrentIndex(index);
    return;
  }
  if (!choice_.Choose(session)) return;
  ShowChoice();
}

// Redraws every part that follows the choice: a new plot and track, the result table, the left-out
// list with the stretch controls, and the summary line.
void SpeedsWindow::ShowChoice() {
  ReplaceViews();
  FillTable();
  FillLeftOutList();
  summary->setText(QString::fromStdString(choice_.Summary()));
}

// The plot and the track draw the samples they are given for their whole
// life: a new choice gets new ones.
void SpeedsWindow::ReplaceViews() {
  const analysis::SpeedAnalysis& shown = choice_.Shown();
  auto* plot = new SpeedPlot(shown.log.samples, this);
  auto* track = new SpeedTrackView(shown.log.samples, shown.log.segments, this);
  // On the first call the track goes after what top_ already holds, and the plot, then the no-fix
  // label, go after split_'s first widget. Later calls therefore replace index 1 of each splitter.
  if (speedPlot == nullptr) {
    top_->addWidget(track);
    split_->addWidget(plot);
    split_->addWidget(noFixes);
    // The table whole, the track beside it.
    top_->setSizes({680, 320});
    split_->setSizes({330, 390, 390});
  } else {
    // QSplitter::replaceWidget hands back the old widget and leaves it to the caller, so it is
    // deleted here. The no-fix label at index 2 of split_ stays.
    delete top_->replaceWidget(1, track);
    delete split_->replaceWidget(1, plot);
  }
  speedPlot = plot;
  trackView = track;
  const std::vector<analysis::LeftOut>& leftOut = choice_.LeftOutSpans();
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const analysis::LeftOut& s : leftOut) spans.emplace_back(s.fromMs, s.toMs);
  // greyed reaches the plot before it is moved into the track. Swapping these calls would give the
  // plot a moved-from vector.
  std::vector<std::vector<analysis::Sample>> greyed = choice_.LeftOutSamples();
  if (!leftOut.empty()) speedPlot->SetLeftOut(spans, greyed);
  trackView->SetLeftOut(std::move(greyed));
  // Each new plot reports its Shift+drag through this callback, so the callback is set again after
  // every replacement.
  speedPlot->onStretchChosen = [this](int64_t fromMs, int64_t toMs) {
    ChooseStretch(fromMs, toMs);
  };
  // A stretch chosen before the redraw is marked again on the new plot.
  if (const auto& chosen = choice_.ChosenStretch()) {
    speedPlot->ChooseStretch(chosen->fromMs, chosen->toMs);
  }
  // The plot stays when every fix is left out, so the greyed stretches are still drawn. Only a log
  // with no fix and nothing left out shows noFixes, and showAll_ is then disabled.
  const bool nothingToPlot = shown.log.samples.empty() && leftOut.empty();
  speedPlot->setVisible(!nothingToPlot);
  noFixes->setVisible(nothingToPlot);
  showAll_->setEnabled(!nothingToPlot);
}

void SpeedsWindow::FillLeftOutList() {
  leftOutList->clear();
  for (const std::string& line : choice_.LeftOutLines()) {
    leftOutList->addItem(QString::fromStdString(line));
  }
  leftOutList->setVisible(leftOutList->count() > 0);
  // The list has just been refilled with no entry selected, so Put back starts disabled.
  putBackButton->setEnabled(false);
  chosenStretch->setText(QString::fromStdString(choice_.ChosenStretchLine()));
  leaveOutButton->setEnabled(choice_.CanLeaveOut());
}

void SpeedsWindow::ChooseStretch(int64_t fromMs, int64_t toMs) {
  choice_.ChooseStretch(fromMs, toMs);
  // Dereferences ChosenStretch, so choice_.ChooseStretch must leave a stretch chosen. The plot
  // gets that stored stretch, not fromMs and toMs as passed.
  speedPlot->ChooseStretch(choice_.ChosenStretch()->fromMs, choice_.ChosenStretch()->toMs);
  chosenStretch->setText(QString::fromStdString(choice_.ChosenStretchLine()));
  leaveOutButton->setEnabled(choice_.CanLeaveOut());
}

void SpeedsWindow::LeaveOutChosen() {
  if (choice_.CanLeaveOut()) ChangeLeftOut(choice_.WithChosenLeftOut());
}

void SpeedsWindow::PutBack(int entry) {
  // An entry outside the left-out list is ignored.
  if (entry < 0 || entry >= static_cast<int>(choice_.LeftOutSpans().size())) return;
  ChangeLeftOut(choice_.WithoutEntry(static_cast<size_t>(entry)));
}

// When a hook is set, it keeps the new stretches first. If it refuses, the message goes through
// Tell and choice_ keeps the old stretches, so nothing is redrawn.
void SpeedsWindow::ChangeLeftOut(std::vector<analysis::LeftOut> stretches) {
  QString why;
  if (leftOutHook && !leftOutHook(stretches, why)) {
    Tell("What was left out could not be kept (" + why + "); the results stay as they were.");
    return;
  }
  choice_.SetLeftOut(std::move(stretches));
  // The sessions' distances follow what was left out.
  const std::vector<std::string> entries = choice_.ChooserEntries();
  for (size_t n = 0; n < entries.size(); ++n) {
    sessionChooser->setItemText(static_cast<int>(n), QString::fromStdString(entries[n]));
  }
  // The selected row is taken before ShowChoice refills the table and selected again after it, so
  // the same result stays chosen with its new values. A row of -1 (no selection) selects nothing.
  const int row = resultTable->currentRow();
  ShowChoice();
  if (row >= 0) SelectResult(row);
}

}  // namespace zq37
