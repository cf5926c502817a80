// The speeds window: the speedsurfing results of one SBP log in a window of
// its own, opened by "Speeds" on the "Log Data" page (and on a session by the
// Sessions window). A log of several sessions gets a chooser at the top: each
// session, or all of them with the best of each result. A table of the
// results, the track coloured by speed and the speed plot follow the choice;
// choosing a result zooms the plot to it and highlights it on the track.
//
// A stretch chosen on the plot (Shift+drag) can be left out: its fixes count
// as if the log did not hold them, every result is computed again at once,
// and the stretch is greyed on the plot and the track and listed under the
// results. "Put back" undoes it. The log file is never changed.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "analysis/speeds_choice.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace zq37 {

class SpeedPlot;
class SpeedTrackView;

class SpeedsWindow : public QWidget {
 public:
  // The log's records; `path` names it in the title; `leftOut` the stretches
  // left out of it before (the library keeps them).
  SpeedsWindow(std::vector<SbpRecord> records, const QString& path, QWidget* parent = nullptr,
               std::vector<analysis::LeftOut> leftOut = {});

  // The chooser's entries: all sessions, or one (counted from 0).
  static constexpr int kAllSessions = analysis::SpeedsChoice::kAllSessions;
  void ChooseSession(int session);
  int ChosenSession() const { return choice_.Chosen(); }
  // Selects the table row (an entry of analysis::ResultRows).
  void SelectResult(int row);
  // The stretch "Leave out" takes, as a Shift+drag across the plot gives it.
  void ChooseStretch(int64_t fromMs, int64_t toMs);
  void LeaveOutChosen();
  // Puts back the stretch of this entry of the left-out list.
  void PutBack(int entry);
  const analysis::FileSpeeds& Speeds() const { return choice_.File(); }
  const std::vector<analysis::LeftOut>& LeftOutStretches() const { return choice_.LeftOutSpans(); }
  // What "Save CSV…" proposes: <log>_speeds.csv beside the log.
  QString ProposedCsvPath() const;

  QComboBox* sessionChooser = nullptr;
  QTableWidget* resultTable = nullptr;
  SpeedPlot* speedPlot = nullptr;
  SpeedTrackView* trackView = nullptr;
  QLabel* summary = nullptr;
  QPushButton* copyButton = nullptr;
  QPushButton* saveButton = nullptr;
  QLabel* chosenStretch = nullptr;
  QPushButton* leaveOutButton = nullptr;
  QPushButton* putBackButton = nullptr;
  QListWidget* leftOutList = nullptr;
  // Shown in place of the plot when the log has no fix to draw.
  QLabel* noFixes = nullptr;
  // Asks where "Save CSV…" writes; tests answer without a dialog. An empty
  // answer cancels; a name without an extension gets ".csv".
  std::function<QString()> saveDialogHook;
  // Failures of "Save CSV…" and of keeping the stretches: a message box, or
  // the test's recorder.
  std::function<void(const QString&)> messageBoxHook;
  // Keeps the stretches left out whenever they change (the library stores
  // them with the session); false with why when they were not kept, and the
  // change is undone.
  std::function<bool(const std::vector<analysis::LeftOut>&, QString& why)> leftOutHook;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowChoice();
  void ReplaceViews();
  void FillTable();
  void FillLeftOutList();
  void ChangeLeftOut(std::vector<analysis::LeftOut> stretches);
  void CopyResults();
  void SaveResultsCsv();
  void Tell(const QString& text);

  const QString logPath_;
  // The sessions, the one shown, the stretch chosen and those left out.
  analysis::SpeedsChoice choice_;
  std::vector<int> markerOfRow_;  // -1 where the row's result is absent
  QSplitter* top_ = nullptr;
  QSplitter* split_ = nullptr;
  QPushButton* showAll_ = nullptr;
};

}  // namespace zq37
