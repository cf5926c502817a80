// The speeds window: the speedsurfing results of one SBP log in a window of
// its own, opened by "Speeds" on the "Log Data" page. A table of the results,
// the track coloured by speed and the speed plot; choosing a result zooms the
// plot to it and highlights it on the track.
#pragma once

#include <QWidget>

#include "analysis/speed_results.h"

class QLabel;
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

  QTableWidget* resultTable = nullptr;
  SpeedPlot* speedPlot = nullptr;
  SpeedTrackView* trackView = nullptr;
  QLabel* summary = nullptr;

 private:
  void FillTable();

  const analysis::SpeedAnalysis analysis_;
  std::vector<analysis::NamedResult> rows_;
  std::vector<int> markerOfRow_;  // -1 where the row's result is absent
};

}  // namespace zq37
