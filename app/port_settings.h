// The port and baud rate of the last good connection, kept between runs under
// KELMORA/ZQ37LINK as the values "COM" and "BAUD", both decimal text. A port
// without a COM number (a device path) is kept as its path in "COM".
#pragma once

#include <QString>

class QSettings;

namespace zq37 {

struct ConnectionState;

// The first index of BaudRateTable that equals value, or value x 100 (rates
// stored in hundreds of bps); 0 when none does.
int BaudIndexOf(long value);

struct SavedPort {
  // The text the port list shows ("COM5" or a path); empty: select the first item.
  QString comboText;
  int baudIndex = 0;
};

// What the settings hold; missing or unreadable values give the defaults.
SavedPort LoadPortSettings(QSettings& settings);
// Writes the port of the last connection that passed the device sync; nothing
// when there was none.
void SavePortSettings(QSettings& settings, const ConnectionState& state);

// The web map that points open in: scheme and host, kept as "MAPBASE"; a
// public map that understands the query keys q, spn and t when missing.
QString LoadMapBaseAddress(QSettings& settings);

// The number after "COM" in the port list's text (0 when there is none).
int SelectedPortNumber(const QString& comboText);

}  // namespace zq37
