#include "cli/cli_ui.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <string>

extern char** environ;

namespace zq37::cli {

namespace {

// Texts from the watch's world end lines in \r\n or a lone \r; a terminal
// wants \n.
std::string PlainLines(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += '\n';
    } else {
      out += text[i];
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

constexpr int kBarWidth = 40;

}  // namespace

CliUi::CliUi(bool assumeYes) : assumeYes_(assumeYes), barOnTerminal_(isatty(STDERR_FILENO)) {}

CliUi::~CliUi() { ClearBar(); }

void CliUi::AppendMemoLine(std::string_view line) {
  ClearBar();
  std::cout << PlainLines(line) << '\n' << std::flush;
}

void CliUi::ShowMessage(std::string_view text) {
  ClearBar();
  std::cerr << PlainLines(text) << '\n' << std::flush;
}

bool CliUi::AskYesNo(std::string_view question) {
  ClearBar();
  if (assumeYes_) return true;
  if (!isatty(STDIN_FILENO)) {
    std::cerr << PlainLines(question) << " No (give --yes to answer Yes)\n";
    return false;
  }
  std::cerr << PlainLines(question) << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

void CliUi::SetGaugeMax(uint32_t max) {
  gaugeMax_ = max;
  DrawBar(true);
}

void CliUi::SetGaugePosition(uint32_t position) {
  gaugePosition_ = position;
  DrawBar(false);
}

void CliUi::StepGauge() {
  ++gaugePosition_;
  DrawBar(false);
}

void CliUi::DrawBar(bool force) {
  if (!barOnTerminal_ || gaugeMax_ == 0) return;
  const uint64_t pos = std::min(gaugePosition_, gaugeMax_);
  const int percent = static_cast<int>(pos * 100 / gaugeMax_);
  if (!force && percent == lastPercent_) return;
  lastPercent_ = percent;
  const int filled = percent * kBarWidth / 100;
  std::cerr << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
            << percent << "%" << std::flush;
  barShown_ = true;
}

void CliUi::ClearBar() {
  if (!barShown_) return;
  std::cerr << "\r" << std::string(kBarWidth + 8, ' ') << "\r" << std::flush;
  barShown_ = false;
  lastPercent_ = -1;
}

void CliUi::OpenWithShell(std::string_view pathOrLink) {
  // An argument vector, never a shell: the link or path is one argument.
  const std::string target(pathOrLink);
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    ShowMessage("Cannot open " + target + ": xdg-open is not installed.");
    return;
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace zq37::cli
