// zq37 ports: the serial ports of this machine, one per line, each with what
// is behind it and whether this user may open it (and if not, why and what to
// do). The port of the last good connection is listed too when it is gone, so
// that a watch that was unplugged or renamed shows as such.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "device/port_settings.h"
#include "device/settings_store.h"
#include "link/port_description.h"
#include "link/port_list.h"

namespace zq37::cli {

int RunPorts(Ui& ui) {
  const std::optional<std::vector<std::string>> found = ScanPortNames();
  if (!found) {
    ui.ShowMessage(
        "The system's list of serial ports cannot be read; give the watch's port "
        "with --port PATH.");
    return 1;
  }
  std::vector<std::string> ports = *found;
  const std::string saved = LoadPortSettings(SettingsStore::ForCurrentUser()).comboText;
  if (!saved.empty() && saved[0] == '/' &&
      std::find(ports.begin(), ports.end(), saved) == ports.end()) {
    ports.push_back(saved);
  }
  if (ports.empty()) {
#ifdef _WIN32
    ui.ShowMessage(
        "No COM port found: plug the watch in (it shows as a COM port, such as COM3, "
        "in the Device Manager) and try again.");
#else
    ui.ShowMessage(
        "No serial port found: plug the watch in (it shows as /dev/ttyACM0 or "
        "similar) and try again.");
#endif
    return 0;
  }
  for (const std::string& port : ports) std::printf("%s\n", DescribePort(port).c_str());
  return 0;
}

}  // namespace zq37::cli
