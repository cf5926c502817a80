// zq37util: the desktop utility.
//
//   zq37util [--simulate] | --help | --version
//
// --simulate starts a simulated watch inside the program on a pseudo-terminal
// and selects its port, so everything can be tried without a watch.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "app/zqtest_main.h"
#include "device/settings_store.h"
#include "device/version.h"
#include "link/clock.h"
#include "link/platform.h"
#include "sim/pty_server.h"

namespace {

// Shows what escaped a handler in a box, and goes on.
class ZqApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      QMessageBox::critical(nullptr, applicationName(), e.what());
    } catch (...) {
      QMessageBox::critical(nullptr, applicationName(), "Unknown error.");
    }
    return false;
  }
};

}  // namespace

namespace {

void PrintUsage() {
  std::printf(
      "Usage: zq37util [--simulate]\n"
      "The ZQ37 Utility window: connect to the ZQ37 GPS watch on its USB serial port,\n"
      "download and clear its log, load and browse SBP logs, change its settings.\n\n"
      "  --simulate  start a simulated watch on a pseudo-terminal and select it\n"
      "  --help      show this text\n"
      "  --version   show the utility's version\n\n"
      "Qt's own options (such as -platform offscreen) are accepted as well.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version need no display, so they are answered before Qt starts.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintUsage();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s%s\n", zq37::kTitlePrefix, zq37::kUtilityVersion);
      return 0;
    }
  }
  ZqApplication app(argc, argv);
  // The title on the task bar; window captions are the window's own.
  app.setApplicationName("ZQ37 Utility");
  // Lets the desktop match the window with its desktop entry and icon.
  app.setDesktopFileName(zq37::kDesktopFileId);
  app.setWindowIcon(QIcon(":/artwork/logo.svg"));
  bool simulate = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--simulate") == 0) {
      simulate = true;
    } else {
      std::fprintf(stderr, "zq37util: unknown option '%s'\nTry 'zq37util --help'.\n", argv[i]);
      return 2;
    }
  }

  std::unique_ptr<zq37::sim::PtyWatchServer> simulatedWatch;
  std::string simulatedPort;
  if (simulate) {
    simulatedWatch = std::make_unique<zq37::sim::PtyWatchServer>(zq37::sim::DemoWatchConfig());
    simulatedPort = simulatedWatch->Start();
    if (simulatedPort.empty() || !simulatedWatch->RunInBackground()) {
      std::fprintf(stderr, "zq37util: cannot start the simulated watch: %s\n",
                   simulatedWatch->Error().c_str());
      return 1;
    }
  }

  zq37::SettingsStore settings = zq37::SettingsStore::ForCurrentUser();
  zq37::TForm1 form(settings);
  zq37::SteadyClock clock;
  zq37::platform = zq37::Platform{&form, &clock, &zq37::OpenSystemSerialChannel};
  if (simulate) {
    // The simulated watch's port is listed along with the system's.
    form.SetPortScanner([simulatedPort]() -> std::optional<std::vector<std::string>> {
      std::vector<std::string> ports = zq37::ScanPortNames().value_or(std::vector<std::string>{});
      ports.push_back(simulatedPort);
      return ports;
    });
    form.SelectPort(QString::fromStdString(simulatedPort));
    form.SetOwnPort(simulatedPort);
  }
  // Centred on the screen at start.
  if (const QScreen* screen = form.screen()) {
    const QRect area = screen->availableGeometry();
    form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
  }
  form.show();
  const int status = app.exec();
  zq37::UseDefaultPlatform();
  if (simulatedWatch) simulatedWatch->Stop();
  return status;
}
