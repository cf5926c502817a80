// The window on a fresh simulated watch and the virtual clock, with its
// settings in a folder of its own. Message boxes, questions and opened links
// are recorded instead of shown; questions get `answerYes`. The session
// library is a file in that folder, empty at the start.
#pragma once

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/zqtest_main.h"
#include "device/connection.h"
#include "device/device_settings.h"
#include "device/settings_store.h"
#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "logdata/log_area.h"
#include "sim/simulated_channel.h"
#include "sim/watch_model.h"

namespace zq37::test {

struct WindowOnWatch {
  explicit WindowOnWatch(sim::WatchConfig config = {})
      : settings(dir.filePath("zq37link.ini").toStdString()),
        watch(std::make_unique<sim::WatchModel>(std::move(config))),
        form(settings) {
    UseOwnLibrary();
    connection = ConnectionState{};
    currentSettings = DeviceSettings{};
    LogAreaInfo = LogAreaInfoRecord{};
    ResetFrameParser();
    platform = Platform{&form, &clock, sim::SimulatedChannelOpener(*watch, clock)};
    form.messageBoxHook = [this](const QString& text) { boxes << text; };
    form.yesNoHook = [this](const QString& question) {
      questions << question;
      return answerYes;
    };
    form.openHook = [this](const QString& link) { opened << link; };
    form.SetPortScanner([] { return std::optional<std::vector<std::string>>({"/dev/ttyACM0"}); });
    form.SelectPort("/dev/ttyACM0");
    form.show();
  }
  ~WindowOnWatch() {
    if (previousLibrary.isNull()) {
      qunsetenv("ZQ37_LIBRARY");
    } else {
      qputenv("ZQ37_LIBRARY", previousLibrary);
    }
    if (!previousFolder.isEmpty()) QDir::setCurrent(previousFolder);
    CloseComPort(activePort);
    activePort = nullptr;
    UseDefaultPlatform();
  }
  // Points the window at a library of this fixture's own, so that nothing
  // reaches the user's own library.
  void UseOwnLibrary() {
    previousLibrary = qgetenv("ZQ37_LIBRARY");
    qputenv("ZQ37_LIBRARY", dir.filePath("library.sqlite3").toUtf8());
  }
  WindowOnWatch(const WindowOnWatch&) = delete;
  WindowOnWatch& operator=(const WindowOnWatch&) = delete;

  // Files the window writes into the current folder land in `dir` until the
  // fixture ends.
  void WorkInOwnFolder() {
    previousFolder = QDir::currentPath();
    QDir::setCurrent(dir.path());
  }
  void Connect() { form.BitBtn_connect->click(); }

  QStringList MemoLines() const {
    QStringList lines = form.Memo_MP->toPlainText().split('\n');
    lines.removeAll(QString());
    return lines;
  }
  int RequestsWithId(int id) const {
    int n = 0;
    for (const auto& r : watch->Requests()) n += r[4] == id;
    return n;
  }
  std::vector<int> RequestIdsSince(size_t first) const {
    std::vector<int> ids;
    for (size_t i = first; i < watch->Requests().size(); ++i) ids.push_back(watch->Requests()[i][4]);
    return ids;
  }

  std::string LibraryPath() const { return dir.filePath("library.sqlite3").toStdString(); }

  QTemporaryDir dir;
  QByteArray previousLibrary;
  SettingsStore settings;
  VirtualClock clock;
  std::unique_ptr<sim::WatchModel> watch;
  TForm1 form;
  QString previousFolder;
  QStringList boxes, questions, opened;
  bool answerYes = false;
};

}  // namespace zq37::test
