/*
 * Keeps each call of the Ui in a list of its own, and memo lines, boxes and questions also as a
 * tagged entry in events, so tests can check their order across kinds.
 */
#include "tests/support/recording_ui.h"

namespace zq37::test {

void RecordingUi::AppendMemoLine(std::string_view line) {
  memoLines.emplace_back(line);
  events.push_back("memo: " + std::string(line));
}

void RecordingUi::ShowMessage(std::string_view text) {
  messages.emplace_back(text);
  events.push_back("box: " + std::string(text));
}

bool RecordingUi::AskYesNo(std::string_view question) {
  questions.emplace_back(question);
  events.push_back("ask: " + std::string(question));
  if (answers.empty()) return false;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void RecordingUi::SetBusyCursor(bool on) {
  // Only a real change counts: setting the state the cursor already has leaves busyChanges alone.
  if (on != busy) ++busyChanges;
  busy = on;
}

void RecordingUi::PumpMessages() {
  ++pumps;
  if (onPump) onPump();
}

void RecordingUi::OpenWithShell(std::string_view pathOrLink) { opened.emplace_back(pathOrLink); }

}  // namespace zq37::test
