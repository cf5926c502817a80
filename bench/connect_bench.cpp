// How long a connection takes with a simulated watch that answers at once,
// beside the least the link protocol allows:
//   - the window: from the click on "Connect " to the line "Device connected ",
//     and to the end of the click (the button usable again);
//   - `zq37 identify`: from its start to the line "Device connected ", and
//     the whole program with its disconnect.
//
// The floor is the sum of the pauses the protocol fixes: 1.5 s after
// PC-link mode is taken, 100 ms at the start of every response wait (a wait
// reads that long before it looks at the bytes, even when the answer is
// already there); the click in the window then pauses 0.5 s more, and the
// command's disconnect two times 100 ms. The number of waits is
// counted from the requests the watch received (every request but the
// end-of-connection command, which is not answered), so a firmware that
// reads its settings twice is counted right.
//
//   connect_bench ZQ37 [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/zqtest_main.h"
#include "bench/bench_summary.h"
#include "device/settings_store.h"
#include "link/clock.h"
#include "link/message_ids.h"
#include "link/platform.h"
#include "sim/pty_server.h"
#include "sim/watch_model.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kAfterPcLinkSeconds = 1.5;
constexpr double kWaitStartSeconds = 0.1;
constexpr double kAfterClickSeconds = 0.5;
constexpr double kDisconnectSeconds = 0.2;
// How far above the floor a connection may be.
constexpr double kTargetAboveFloor = 0.1;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The demonstration watch, answering as soon as a request is complete.
zq37::sim::WatchConfig PromptWatch() {
  zq37::sim::WatchConfig config = zq37::sim::DemoWatchConfig();
  config.answerLatencyUs = 0;
  return config;
}

// Requests that a response wait followed.
int AnsweredRequests(const zq37::sim::PtyWatchServer& watch) {
  int waits = 0;
  for (const std::vector<uint8_t>& frame : watch.Requests()) {
    if (frame.size() > 4 && frame[4] != zq37::kMsgEndConnection) ++waits;
  }
  return waits;
}

struct Figures {
  double toLine = 0;   // click or program start to "Device connected "
  double toEnd = 0;    // window: click to its end; command: whole program
  double floor = 0;    // the floor of toLine
  bool ok = false;
};

Figures ConnectInWindow() {
  Figures f;
  zq37::sim::PtyWatchServer watch(PromptWatch());
  const std::string port = watch.Start();
  if (port.empty() || !watch.RunInBackground()) return f;
  QTemporaryDir dir;
  zq37::SettingsStore settings(dir.filePath("bench.ini").toStdString());
  zq37::TForm1 form(settings);
  zq37::SteadyClock clock;
  zq37::platform = zq37::Platform{&form, &clock, &zq37::OpenSystemSerialChannel};
  form.SetPortScanner([] { return std::optional<std::vector<std::string>>({}); });
  form.SelectPort(QString::fromStdString(port));
  form.messageBoxHook = [](const QString& text) {
    std::fprintf(stderr, "box: %s\n", text.toLocal8Bit().constData());
  };
  form.show();
  QApplication::processEvents();

  const auto start = Clock::now();
  QObject::connect(form.Memo_MP, &QPlainTextEdit::textChanged, [&] {
    if (f.toLine == 0 && form.Memo_MP->toPlainText().contains("Device connected")) {
      f.toLine = Since(start);
    }
  });
  form.BitBtn_connect->click();
  f.toEnd = Since(start);
  f.ok = f.toLine > 0;
  f.floor = kAfterPcLinkSeconds + kWaitStartSeconds * AnsweredRequests(watch);
  form.BitBtn_connect->click();  // disconnect
  zq37::UseDefaultPlatform();
  return f;
}

Figures IdentifyCommand(const std::string& zq37) {
  Figures f;
  zq37::sim::PtyWatchServer watch(PromptWatch());
  const std::string port = watch.Start();
  if (port.empty() || !watch.RunInBackground()) return f;
  QTemporaryDir home;
  std::vector<std::string> words = {zq37, "identify", "--port", port};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The command remembers the port: in a settings folder of its own.
  const std::string config = "XDG_CONFIG_HOME=" + home.path().toStdString();
  std::vector<char*> env = {const_cast<char*>(config.c_str())};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.push_back(*e);
  }
  env.push_back(nullptr);
  // Its lines come through a pipe, so the moment "Device connected " is
  // written can be told.
  int lines[2];
  if (pipe(lines) != 0) return f;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, lines[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, lines[0]);
  pid_t pid = 0;
  int status = -1;
  const auto start = Clock::now();
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0;
  close(lines[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; started && (n = read(lines[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<size_t>(n));
    if (f.toLine == 0 && said.find("Device connected") != std::string::npos) f.toLine = Since(start);
  }
  close(lines[0]);
  if (started) waitpid(pid, &status, 0);
  f.toEnd = Since(start);
  posix_spawn_file_actions_destroy(&actions);
  f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && f.toLine > 0;
  f.floor = kAfterPcLinkSeconds + kWaitStartSeconds * AnsweredRequests(watch);
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc < 2) {
    std::fprintf(stderr, "usage: connect_bench ZQ37 [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  QApplication app(argc, argv);
  std::vector<double> toLine, toEnd, identify, identifyEnd;
  double windowFloor = 0, identifyFloor = 0;
  for (int i = 0; i < runs; ++i) {
    const Figures w = ConnectInWindow();
    const Figures c = IdentifyCommand(argv[1]);
    if (!w.ok || !c.ok) {
      std::fprintf(stderr, "connect_bench: a connection failed (window %s, zq37 identify %s)\n",
                   w.ok ? "connected" : "failed", c.ok ? "connected" : "failed");
      return 1;
    }
    toLine.push_back(w.toLine);
    toEnd.push_back(w.toEnd);
    identify.push_back(c.toLine);
    identifyEnd.push_back(c.toEnd);
    windowFloor = w.floor;
    identifyFloor = c.floor;
  }
  const double line = Median(toLine), end = Median(toEnd), command = Median(identify);
  std::printf("Connect to a watch that answers at once, median of %d runs:\n", runs);
  std::printf("  window, click to \"Device connected\":        %.3f s (floor %.2f s: %+.3f s)\n",
              line, windowFloor, line - windowFloor);
  std::printf("  window, click to its end:                   %.3f s (floor %.2f s: %+.3f s)\n", end,
              windowFloor + kAfterClickSeconds, end - windowFloor - kAfterClickSeconds);
  std::printf("  zq37 identify, start to \"Device connected\": %.3f s (floor %.2f s: %+.3f s)\n",
              command, identifyFloor, command - identifyFloor);
  std::printf("  zq37 identify, whole program:               %.3f s (the disconnect adds its pauses "
              "of %.1f s and the port's close)\n",
              Median(identifyEnd), kDisconnectSeconds);
  using zq37::bench::AddToSummary;
  using zq37::bench::Format;
  AddToSummary("Connect, window: click to \"Device connected\"", Format("%.3f s", line),
               Format("<= %.2f s (floor + %.1f)", windowFloor + kTargetAboveFloor,
                      kTargetAboveFloor),
               line <= windowFloor + kTargetAboveFloor);
  AddToSummary("Connect, zq37 identify: to \"Device connected\"", Format("%.3f s", command),
               Format("<= %.2f s (floor + %.1f)", identifyFloor + kTargetAboveFloor,
                      kTargetAboveFloor),
               command <= identifyFloor + kTargetAboveFloor);
  return 0;
}
