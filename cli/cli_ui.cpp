#include "cli/cli_ui.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "link/win32_text.h"
#else
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>

#include "link/transfer_stop.h"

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

#ifdef _WIN32
bool IsTerminal(int fd) { return _isatty(fd) != 0; }
constexpr int kInFd = 0;
constexpr int kErrFd = 2;
// The console's own Ctrl-C handling ends a waiting read.
bool LineComesBeforeAStop() { return true; }
#else
bool IsTerminal(int fd) { return isatty(fd) != 0; }
constexpr int kInFd = STDIN_FILENO;
constexpr int kErrFd = STDERR_FILENO;

// Waits for the answer at the terminal; false once a stop is asked for (a
// Ctrl-C, kill or hang-up during a transfer). The signal also breaks a read
// that waits, but one that comes just before the read starts would leave it
// waiting for ever: the stop is looked at between short waits.
bool LineComesBeforeAStop() {
  constexpr int kLookMs = 100;
  if (std::cin.rdbuf()->in_avail() > 0) return true;  // typed ahead and read already
  for (;;) {
    if (TransferStopRequested() != StopCause::kNone) return false;
    pollfd in{kInFd, POLLIN, 0};
    const int ready = poll(&in, 1, kLookMs);
    // Input, end of input or an error: the read says which.
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
  }
}
#endif

// The core writes its warnings into the log as "Warning: ...": on the
// command line they go where the other warnings go.
bool IsWarning(std::string_view line) { return line.rfind("Warning:", 0) == 0; }

// The window's questions begin with a blank; a terminal's do not.
std::string_view Trimmed(std::string_view question) {
  const size_t first = question.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : question.substr(first);
}

// A line that only counts progress, "(240/65536)": the window logs one per
// block; here the bar shows it.
bool IsProgressCount(std::string_view line) {
  if (line.size() < 5 || line.front() != '(' || line.back() != ')') return false;
  const std::string_view inner = line.substr(1, line.size() - 2);
  const size_t slash = inner.find('/');
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
  };
  return slash != std::string_view::npos && digits(inner.substr(0, slash)) &&
         digits(inner.substr(slash + 1));
}

}  // namespace

CliUi::CliUi(bool assumeYes) : assumeYes_(assumeYes), barOnTerminal_(IsTerminal(kErrFd)) {}

CliUi::~CliUi() { ClearBar(); }

void CliUi::AppendMemoLine(std::string_view line) {
  if (IsProgressCount(line)) return;
  ClearBar();
  const bool repeatsBox = !lastBox_.empty() && line == lastBox_;
  lastBox_.clear();
  if (repeatsBox) return;
  if (logToStderr_ || IsWarning(line)) {
    std::cout << std::flush;
    std::cerr << PlainLines(line) << '\n' << std::flush;
    return;
  }
  std::cout << PlainLines(line) << '\n' << std::flush;
}

void CliUi::AppendFailureLine(std::string_view line) {
  ClearBar();
  lastBox_.clear();
  std::cout << std::flush;
  std::cerr << PlainLines(line) << '\n' << std::flush;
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
  if (!IsTerminal(kInFd)) {
    std::cerr << PlainLines(Trimmed(question)) << " No (give --yes to answer Yes)\n";
    return false;
  }
  std::cerr << PlainLines(Trimmed(question)) << " [y/N] " << std::flush;
  std::string answer;
  if (!LineComesBeforeAStop()) {
    std::cerr << '\n';
    return false;
  }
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
  const std::string target(pathOrLink);
#ifdef _WIN32
  // The shell's "open" verb on the path or link itself: no command line.
  const std::wstring wide = Utf16FromUtf8(target);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) {
    ShowMessage("Cannot open " + target +
                ": no program on this computer is set up to open it. Install one, or open it "
                "yourself.");
  }
#else
  // An argument vector, never a shell: the link or path is one argument.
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
#endif
}

}  // namespace zq37::cli
