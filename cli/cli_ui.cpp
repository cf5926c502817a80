#include "cli/cli_ui.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
constexpr int kRedrawMs = 100;

bool SameDestination(int a, int b) {
  struct stat sa {}, sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

CliUi::CliUi(bool assumeYes)
    : assumeYes_(assumeYes),
      oneDestination_(SameDestination(STDOUT_FILENO, STDERR_FILENO)),
      barOnTerminal_(isatty(STDERR_FILENO)) {}

CliUi::~CliUi() { ClearBar(); }

void CliUi::AppendMemoLine(std::string_view line) {
  ClearBar();
  const bool repeatsBox = oneDestination_ && !lastBox_.empty() && line == lastBox_;
  lastBox_.clear();
  if (repeatsBox) return;
  std::cout << PlainLines(line) << '\n' << std::flush;
}

void CliUi::ShowMessage(std::string_view text) {
  ClearBar();
  std::cout << std::flush;
  std::cerr << PlainLines(text) << '\n' << std::flush;
  lastBox_ = text;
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
  gaugeStart_ = std::chrono::steady_clock::now();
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
  // One received byte moves the gauge: look at the clock only when the bar
  // could change, and draw at most every kRedrawMs.
  const int permille = static_cast<int>(pos * 1000 / gaugeMax_);
  if (!force && permille == lastPermille_) return;
  const SteadyTime now = std::chrono::steady_clock::now();
  if (!force && permille < 1000 && now - lastDraw_ < std::chrono::milliseconds(kRedrawMs)) return;
  lastPermille_ = permille;
  lastDraw_ = now;
  const int percent = permille / 10;
  const int filled = percent * kBarWidth / 100;
  std::string bar = "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] " +
                    std::to_string(percent) + "%";
  if (gaugeTag_ == 0) {
    const double seconds = std::chrono::duration<double>(now - gaugeStart_).count();
    char figures[96];
    if (seconds > 0.2 && pos > 0) {
      const double rate = pos / seconds;
      std::snprintf(figures, sizeof figures, " %llu/%llu bytes  %.1f KB/s  %.0f s left",
                    static_cast<unsigned long long>(pos),
                    static_cast<unsigned long long>(gaugeMax_), rate / 1000.0,
                    (gaugeMax_ - pos) / rate);
    } else {
      std::snprintf(figures, sizeof figures, " %llu/%llu bytes",
                    static_cast<unsigned long long>(pos),
                    static_cast<unsigned long long>(gaugeMax_));
    }
    bar += figures;
  }
  // A shorter bar than the last one must not leave its tail behind.
  const size_t width = bar.size() - 1;
  if (width < barWidthShown_) bar += std::string(barWidthShown_ - width, ' ');
  barWidthShown_ = std::max(barWidthShown_, width);
  std::cerr << bar << std::flush;
  barShown_ = true;
}

void CliUi::ClearBar() {
  if (!barShown_) return;
  std::cerr << "\r" << std::string(barWidthShown_, ' ') << "\r" << std::flush;
  barShown_ = false;
  barWidthShown_ = 0;
  lastPermille_ = -1;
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
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ShowMessage("Cannot open " + target +
                ": no program on this computer is set up to open it (xdg-open failed). Install "
                "one, or open it yourself.");
  }
}

}  // namespace zq37::cli
