// The speeds window: the speedsurfing results of one SBP log in a window of
// its own, opened by "Speeds" on the "Log Data" page. A table of the results,
// the track coloured by speed and the speed plot; choosing a result zooms the
// plot to it and highlights it on the track.
#pragma once

#include <QWidget>
#include <functional>

#include "analysis/speed_results.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zq37 {

class SpeedPlot;
class SpeedTrackView;

class SpeedsWindow : public QWidget {
 public:
  // Owns the analysis; `path` names the log in the title.
  SpeedsWindow(analysis::SpeedAnalysis analysis, const QString& path, QWidget* parent = nullptr);

  // Selects the table row (an entry of analysis::ResultRows).
  void SelectResult(int row);
  // What "Save CSV…" proposes: <log>_speeds.csv beside the log.
  QString ProposedCsvPath() const;

  QTableWidget* resultTable = nullptr;
  SpeedPlot* speedPlot = nullptr;
  SpeedTrackView* trackView = nullptr;
  QLabel* summary = nullptr;
  QPushButton* copyButton = nullptr;
  QPushButton* saveButton = nullptr;
  // Shown in place of the plot when the log has no fix to draw.
  QLabel* noFixes = nullptr;
  // Asks where "Save CSV…" writes; tests answer without a dialog. An empty
  // answer cancels; a name without an extension gets ".csv".
  std::function<QString()> saveDialogHook;
  // Failures of "Save CSV…": a message box, or the test's recorder.
  std::function<void(const QString&)> messageBoxHook;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillTable();
  void CopyResults();
  void SaveResultsCsv();

  const analysis::SpeedAnalysis analysis_;
  const QString logPath_;
  std::vector<analysis::NamedResult> rows_;
  std::vector<int> markerOfRow_;  // -1 where the row's result is absent
};

}  // namespace zq37
