// The command line's Ui: memo lines on standard output; message boxes, the
// lines that tell of failures and the log's "Warning: ..." lines on standard
// error; each line once: a memo line that repeats the box just shown is not
// printed again. Questions are answered by --yes, at the terminal, or No.
// The gauge is drawn as a progress bar on standard error when that is a
// terminal; nothing is drawn into pipes. While received bytes drive the gauge
// (its Tag is 0, during a download) the bar also shows the bytes, the rate
// and the time left. A memo line that only counts progress ("(240/65536)")
// is left to the bar. Questions lose the blank the window's begin with.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "link/ui.h"

namespace zq37::cli {

class CliUi final : public Ui {
 public:
  explicit CliUi(bool assumeYes);
  ~CliUi() override;

  void AppendMemoLine(std::string_view line) override;
  void AppendFailureLine(std::string_view line) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  void SetBusyCursor(bool) override {}
  void SetGaugeMax(uint32_t max) override;
  void SetGaugePosition(uint32_t position) override;
  void StepGauge() override;
  int GaugeTag() const override { return gaugeTag_; }
  void SetGaugeTag(int tag) override { gaugeTag_ = tag; }
  void PumpMessages() override {}
  void OpenWithShell(std::string_view pathOrLink) override;

  // For a command whose standard output is a machine form (--csv): the log
  // lines go to standard error with the other messages.
  void SendLogToStandardError() { logToStderr_ = true; }

 private:
  using SteadyTime = std::chrono::steady_clock::time_point;

  void DrawBar(bool force);
  void ClearBar();

  bool assumeYes_;
  bool logToStderr_ = false;
  // The text of the box just shown: the window logs some of its boxes too
  // ("Settings reset successfully.", "Open COM port error!").
  std::string lastBox_;
  bool barOnTerminal_;
  bool barShown_ = false;
  int gaugeTag_ = 1;
  uint32_t gaugeMax_ = 0;
  uint32_t gaugePosition_ = 0;
  int lastPermille_ = -1;
  SteadyTime gaugeStart_{};
  SteadyTime lastDraw_{};
  size_t barWidthShown_ = 0;
};

}  // namespace zq37::cli
