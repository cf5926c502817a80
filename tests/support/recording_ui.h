// A Ui for tests: keeps everything the core tells the user, in order, and
// answers Yes/No questions from a script (No once the script runs out, so
// that nothing destructive happens by accident).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/ui.h"

namespace zq37::test {

class RecordingUi final : public Ui {
 public:
  void AppendMemoLine(std::string_view line) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  void SetBusyCursor(bool busy) override;
  void SetGaugeMax(uint32_t max) override { gaugeMax = max; }
  void SetGaugePosition(uint32_t position) override { gaugePosition = position; }
  void StepGauge() override { ++gaugePosition; }
  int GaugeTag() const override { return gaugeTag; }
  void SetGaugeTag(int tag) override { gaugeTag = tag; }
  void PumpMessages() override;
  void OpenWithShell(std::string_view pathOrLink) override;

  // Everything shown, in order, as "memo: ...", "box: ...", "ask: ...".
  std::vector<std::string> events;
  std::vector<std::string> memoLines;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::vector<std::string> opened;
  std::deque<bool> answers;  // the user's answers to the next questions
  bool busy = false;
  int busyChanges = 0;
  uint32_t gaugeMax = 0;
  uint32_t gaugePosition = 0;
  int gaugeTag = 1;
  int pumps = 0;
  // Runs inside every pump: what the user does while an operation waits.
  std::function<void()> onPump;
};

}  // namespace zq37::test
