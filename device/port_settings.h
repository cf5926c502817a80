// The port and baud rate of the last good connection, kept between runs in
// the settings store as the values "COM" and "BAUD", both decimal text. A
// port without a COM number (a device path) is kept as its path in "COM".
#pragma once

#include <optional>
#include <string>

#include "device/settings_store.h"

namespace zq37 {

struct ConnectionState;

// The first index of BaudRateTable that equals value, or value x 100 (rates
// stored in hundreds of bps); 0 when none does.
int BaudIndexOf(long value);

struct SavedPort {
  // The text the port list shows ("COM5" or a path); empty: select the first item.
  std::string comboText;
  int baudIndex = 0;
};

// What the settings hold; missing or unreadable values give the defaults. A
// saved pseudo-terminal (/dev/pts/N) is ignored, and never saved.
SavedPort LoadPortSettings(const SettingsStore& settings);
// Writes the port of the last connection that passed the device sync;
// nothing when there was none. False when the store could not be written.
bool SavePortSettings(SettingsStore& settings, const ConnectionState& state);

// The web map that points open in: scheme and host, kept as "MAPBASE"; a
// public map that understands the query keys q, spn and t when missing.
std::string LoadMapBaseAddress(const SettingsStore& settings);

// The main window's size in pixels, kept beside the port as "WIDTH" and
// "HEIGHT" (decimal text).
struct WindowSize {
  int width = 0;
  int height = 0;
};
// Nothing when either value is missing, not a number, or not a size a screen
// could show (1 to 32767 pixels).
std::optional<WindowSize> LoadWindowSize(const SettingsStore& settings);
// False when the store could not be written.
bool SaveWindowSize(SettingsStore& settings, WindowSize size);

// The number after "COM" in the port list's text (0 when there is none).
int SelectedPortNumber(const std::string& comboText);

}  // namespace zq37
