// The Speeds window's choices: which session it shows, and the stretches
// the rider leaves out and puts back.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>

#include "analysis/log_summary.h"
#include "analysis/session_text.h"
#include "analysis/utc_millis.h"
#include "app/speed_plot.h"
#include "app/speed_track_view.h"
#include "app/speeds_window.h"

namespace zq37 {

namespace {

QString Summary(const analysis::CleanLog& log, uint32_t byYou) {
  return QString::fromStdString(analysis::LogSummary(log, byYou));
}

}  // namespace

QString SessionEntry(const analysis::FileSpeeds& file, size_t n) {
  return QString("Session %1: %2")
      .arg(n + 1)
      .arg(QString::fromStdString(analysis::SessionFacts(file.sessions[n])));
}

namespace {

QString Clock(int64_t ms) {
  return QString::fromStdString(analysis::FormatUtcMillis(ms).substr(11, 8));
}

}  // namespace

void SpeedsWindow::ChooseSession(int session) {
  if (session < kAllSessions || session >= static_cast<int>(file_.sessions.size())) return;
  const int index = file_.sessions.size() > 1 ? session + 1 : session;
  if (sessionChooser->currentIndex() != index) {
    // The chooser's signal comes back here.
    sessionChooser->setCurrentIndex(index);
    return;
  }
  session_ = session;
  ShowChoice();
}

void SpeedsWindow::ShowChoice() {
  shown_ = session_ == kAllSessions ? analysis::JoinedAnalysis(file_)
                                    : file_.sessions[static_cast<size_t>(session_)].analysis;
  rows_ = analysis::ResultRows(shown_.results);
  ReplaceViews();
  FillTable();
  FillLeftOutList();
  uint32_t byYou = 0;
  for (const analysis::LeftOutStretch& stretch : file_.leftOut) byYou += stretch.records;
  if (session_ != kAllSessions) {
    byYou = 0;
    for (const auto& s : file_.sessions[static_cast<size_t>(session_)].leftOut) {
      byYou += s.records;
    }
  }
  summary->setText(Summary(shown_.log, byYou));
}

// The plot and the track draw the samples they are given for their whole
// life: a new choice gets new ones.
void SpeedsWindow::ReplaceViews() {
  auto* plot = new SpeedPlot(shown_.log.samples, this);
  auto* track = new SpeedTrackView(shown_.log.samples, shown_.log.segments, this);
  if (speedPlot == nullptr) {
    top_->addWidget(track);
    split_->addWidget(plot);
    split_->addWidget(noFixes);
    // The table whole, the track beside it.
    top_->setSizes({680, 320});
    split_->setSizes({330, 390, 390});
  } else {
    delete top_->replaceWidget(1, track);
    delete split_->replaceWidget(1, plot);
  }
  speedPlot = plot;
  trackView = track;
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const analysis::LeftOut& s : leftOut_) spans.emplace_back(s.fromMs, s.toMs);
  std::vector<std::vector<analysis::Sample>> greyed = LeftOutSamples();
  if (!leftOut_.empty()) speedPlot->SetLeftOut(spans, greyed);
  trackView->SetLeftOut(std::move(greyed));
  speedPlot->onStretchChosen = [this](int64_t fromMs, int64_t toMs) {
    ChooseStretch(fromMs, toMs);
  };
  if (chosen_) speedPlot->ChooseStretch(chosen_->fromMs, chosen_->toMs);
  const bool nothingToPlot = shown_.log.samples.empty() && leftOut_.empty();
  speedPlot->setVisible(!nothingToPlot);
  noFixes->setVisible(nothingToPlot);
  showAll_->setEnabled(!nothingToPlot);
}

// The samples of the shown session(s) as logged, stretch by stretch.
std::vector<std::vector<analysis::Sample>> SpeedsWindow::LeftOutSamples() {
  std::vector<std::vector<analysis::Sample>> greyed(leftOut_.size());
  if (leftOut_.empty()) return greyed;
  if (!asLogged_) asLogged_ = analysis::AnalyseFileSpeeds(records_.data(), records_.size());
  for (size_t n = 0; n < asLogged_->sessions.size(); ++n) {
    if (session_ != kAllSessions && static_cast<size_t>(session_) != n) continue;
    for (const analysis::Sample& s : asLogged_->sessions[n].analysis.log.samples) {
      for (size_t k = 0; k < leftOut_.size(); ++k) {
        if (s.timeMs >= leftOut_[k].fromMs && s.timeMs <= leftOut_[k].toMs) {
          greyed[k].push_back(s);
          break;
        }
      }
    }
  }
  return greyed;
}

void SpeedsWindow::FillLeftOutList() {
  leftOutList->clear();
  for (const analysis::LeftOutStretch& stretch : file_.leftOut) {
    leftOutList->addItem(QString::fromStdString(analysis::LeftOutLine(stretch)));
  }
  leftOutList->setVisible(!file_.leftOut.empty());
  putBackButton->setEnabled(false);
}

void SpeedsWindow::ChooseStretch(int64_t fromMs, int64_t toMs) {
  if (toMs < fromMs) std::swap(fromMs, toMs);
  chosen_ = analysis::LeftOut{fromMs, toMs};
  speedPlot->ChooseStretch(fromMs, toMs);
  chosenStretch->setText("Chosen: " + Clock(fromMs) + "\u2013" + Clock(toMs) + " (UTC)");
  leaveOutButton->setEnabled(toMs > fromMs);
}

void SpeedsWindow::LeaveOutChosen() {
  if (!chosen_ || chosen_->toMs <= chosen_->fromMs) return;
  std::vector<analysis::LeftOut> stretches = leftOut_;
  stretches.push_back(*chosen_);
  chosen_.reset();
  chosenStretch->setText("Shift+drag across the plot to choose a stretch.");
  leaveOutButton->setEnabled(false);
  ChangeLeftOut(std::move(stretches));
}

void SpeedsWindow::PutBack(int entry) {
  if (entry < 0 || entry >= static_cast<int>(leftOut_.size())) return;
  std::vector<analysis::LeftOut> stretches = leftOut_;
  stretches.erase(stretches.begin() + entry);
  ChangeLeftOut(std::move(stretches));
}

void SpeedsWindow::ChangeLeftOut(std::vector<analysis::LeftOut> stretches) {
  QString why;
  if (leftOutHook && !leftOutHook(stretches, why)) {
    Tell("What was left out could not be kept (" + why + "); the results stay as they were.");
    return;
  }
  leftOut_ = std::move(stretches);
  Recompute();
}

void SpeedsWindow::Recompute() {
  file_ = analysis::AnalyseFileSpeeds(records_.data(), records_.size(), leftOut_);
  // The sessions' distances follow what was left out.
  const int first = file_.sessions.size() > 1 ? 1 : 0;
  for (size_t n = 0; n < file_.sessions.size(); ++n) {
    sessionChooser->setItemText(first + static_cast<int>(n), SessionEntry(file_, n));
  }
  const int row = resultTable->currentRow();
  ShowChoice();
  if (row >= 0) SelectResult(row);
}

}  // namespace zq37
