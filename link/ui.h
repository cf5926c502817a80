// The one door from the core to the user.
//
// The operations below app/ and cli/ never show a dialog or print: they talk to
// the user through this interface. The window implements it with Qt widgets,
// the command-line tool with stdout/stderr, the tests with a recorder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zq37 {

class Ui {
 public:
  virtual ~Ui() = default;

  // One line appended to the message log (Memo_MP).
  virtual void AppendMemoLine(std::string_view line) = 0;
  // A line of the message log that tells of a failure the operation went on
  // after ("run.gpx not made: ..."). The window shows it as any other line;
  // the command line writes it to standard error.
  virtual void AppendFailureLine(std::string_view line) { AppendMemoLine(line); }
  // A modal message box with an OK button.
  virtual void ShowMessage(std::string_view text) = 0;
  // A modal Yes/No box; true means Yes.
  virtual bool AskYesNo(std::string_view question) = 0;
  // The hourglass while the watch is busy.
  virtual void SetBusyCursor(bool busy) = 0;

  // The progress gauge CGauge_uart. Its Tag decides whether received frame
  // bytes move it: only while the Tag is 0.
  virtual void SetGaugeMax(uint32_t max) = 0;
  virtual void SetGaugePosition(uint32_t position) = 0;
  virtual void StepGauge() = 0;
  virtual int GaugeTag() const = 0;
  virtual void SetGaugeTag(int tag) = 0;

  // Dispatch whatever the user did meanwhile (repaints, clicks, timers).
  virtual void PumpMessages() = 0;
  // Open a file or a web link with the desktop's default handler.
  virtual void OpenWithShell(std::string_view pathOrLink) = 0;
};

// A Ui that keeps nothing and answers No: the default before a front end
// installs its own, so the core never dereferences a null Ui.
class SilentUi final : public Ui {
 public:
  void AppendMemoLine(std::string_view) override {}
  void ShowMessage(std::string_view) override {}
  bool AskYesNo(std::string_view) override { return false; }
  void SetBusyCursor(bool) override {}
  void SetGaugeMax(uint32_t) override {}
  void SetGaugePosition(uint32_t) override {}
  void StepGauge() override {}
  int GaugeTag() const override { return 1; }
  void SetGaugeTag(int) override {}
  void PumpMessages() override {}
  void OpenWithShell(std::string_view) override {}
};

}  // namespace zq37
