// zq37 settings [--set NAME=VALUE... | --reset]: the watch's settings as the
// settings page shows them.
//
//   zq37 settings                       one NAME=VALUE line per box
//   zq37 settings --set GMT=+13:00 LOGGING=smart
//   zq37 settings --reset               factory values (asks first)
//
// NAME is the box's label with blanks as underscores, VALUE one of the box's
// items, both in any letter case. Every pair is checked before the watch is
// woken: one that names no box or no item is a usage error and nothing is
// sent. The boxes not named keep the values read from the watch.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "device/device_settings.h"
#include "device/settings_boxes.h"
#include "link/platform.h"

namespace zq37::cli {

namespace {

std::string BoxNames() {
  std::string names;
  for (int b = 0; b < kSettingsBoxCount; ++b) {
    names += (b ? ", " : "") + SettingsBoxName(static_cast<SettingsBox>(b));
  }
  return names;
}

std::string ItemList(SettingsBox box) {
  std::string items;
  for (size_t i = 0; i < SettingsBoxItems(box).size(); ++i) {
    items += (i ? ", " : "") + SettingsItemText(box, static_cast<int>(i));
  }
  return items;
}

void PrintSettings(bool extended) {
  const SettingsBoxIndices indices = BoxIndicesOf(currentSettings);
  for (int b = 0; b < kSettingsBoxCount; ++b) {
    const auto box = static_cast<SettingsBox>(b);
    std::printf("%s=%s\n", SettingsBoxName(box).c_str(), SettingsItemText(box, indices[b]).c_str());
  }
  std::fflush(stdout);
  if (!extended) {
    platform.ui->ShowMessage(
        "This watch's firmware keeps only LOGGING, MIN_SPEED, UNIT and GMT; the other "
        "settings are not on the watch.");
  }
}

// The boxes and items named by NAME=VALUE pairs; a usage error otherwise.
int ParseAssignments(const std::vector<std::string>& pairs, SettingsBoxIndices& chosen) {
  chosen.fill(-1);
  for (const std::string& pair : pairs) {
    const size_t equals = pair.find('=');
    if (equals == std::string::npos) return UsageError("'" + pair + "' is not NAME=VALUE");
    const std::string name = pair.substr(0, equals);
    const std::string value = pair.substr(equals + 1);
    const std::optional<SettingsBox> box = SettingsBoxNamed(name);
    if (!box) return UsageError("unknown setting '" + name + "'; the settings are " + BoxNames());
    if (chosen[*box] != -1) return UsageError(SettingsBoxName(*box) + " is given twice");
    const std::optional<int> item = SettingsItemNamed(*box, value);
    if (!item) {
      return UsageError(SettingsBoxName(*box) + ": '" + value + "' is not one of " +
                        ItemList(*box));
    }
    chosen[*box] = *item;
  }
  return 0;
}

int SetSettings(WatchSession& session, const SettingsBoxIndices& chosen) {
  if (!session.Connect()) return 1;
  const bool extended = connection.extendedConfig == 1;
  for (int b = 0; b < kSettingsBoxCount; ++b) {
    const auto box = static_cast<SettingsBox>(b);
    if (chosen[b] != -1 && IsLongFormBox(box) && !extended) {
      platform.ui->ShowMessage(SettingsBoxName(box) +
                               " is not kept by this watch's firmware; nothing was sent.");
      session.Disconnect();
      return 1;
    }
  }
  SettingsBoxIndices boxes = BoxIndicesOf(currentSettings);
  for (int b = 0; b < kSettingsBoxCount; ++b) {
    if (chosen[b] != -1) boxes[b] = chosen[b];
  }
  const int result =
      WriteDeviceSettings(SettingsFromBoxes(boxes, extended, currentSettings), extended);
  session.Disconnect();
  return result == 0 ? 0 : 1;
}

int ResetSettings(WatchSession& session) {
  if (!session.Connect()) return 1;
  const bool extended = connection.extendedConfig == 1;
  int status = 1;
  if (platform.ui->AskYesNo(kFactoryResetQuestion)) {
    status = FactoryResetSettings() == 0 ? 0 : 1;
    // Read back whatever the watch said, as the window does.
    if (ReadDeviceSettings(extended) == 0) PrintSettings(extended);
  }
  session.Disconnect();
  return status;
}

}  // namespace

int RunSettings(WatchSession& session, const std::vector<std::string>& pairs, bool set,
                bool reset) {
  if (set && reset) return UsageError("give --set or --reset, not both");
  if (set && pairs.empty()) return UsageError("--set needs NAME=VALUE");
  if (!set && !pairs.empty()) return UsageError("unexpected argument '" + pairs[0] + "'");
  if (reset) return ResetSettings(session);
  if (set) {
    SettingsBoxIndices chosen;
    if (const int usage = ParseAssignments(pairs, chosen); usage != 0) return usage;
    return SetSettings(session, chosen);
  }
  if (!session.Connect()) return 1;
  PrintSettings(connection.extendedConfig == 1);
  session.Disconnect();
  return 0;
}

}  // namespace zq37::cli
