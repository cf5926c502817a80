/*
 * Reads and writes the saved port, baud rate and map base through the QSettings the caller passes
 * in. Values are kept as decimal text and parsed back with fallbacks, so a missing or garbled
 * entry yields a default instead of an error.
 */
#include "app/port_settings.h"

#include <QSettings>

#include "app/connection.h"
#include "link/port_list.h"

namespace zq37 {

namespace {
constexpr long kDefaultBaud = 460800;
}

int BaudIndexOf(long value) {
  for (int i = 0; i < kBaudRateCount; ++i) {
    // A stored 4608 would match a table entry of 460800 through the x 100 form.
    if (value == BaudRateTable[i] || value * 100 == BaudRateTable[i]) return i;
  }
  return 0;
}

SavedPort LoadPortSettings(QSettings& settings) {
  SavedPort saved;
  bool isNumber = false;
  const long baud = settings.value("BAUD").toString().trimmed().toLong(&isNumber);
  // An unreadable BAUD falls back to 460800, which still gives index 0 if the table has no such
  // rate.
  saved.baudIndex = BaudIndexOf(isNumber ? baud : kDefaultBaud);

  const QString com = settings.value("COM").toString().trimmed();
  const long number = com.toLong(&isNumber);
  if (isNumber) {
    // "5" becomes "COM5"; 0 or a negative number leaves the text empty, so the first item is
    // selected.
    if (number > 0) saved.comboText = QStringLiteral("COM%1").arg(number);
  } else if (!com.isEmpty()) {
    saved.comboText = com;
  }
  return saved;
}

void SavePortSettings(QSettings& settings, const ConnectionState& state) {
  if (state.savedComNumber != 0) {
    settings.setValue("COM", QString::number(state.savedComNumber));
  } else if (!state.savedPortPath.empty()) {
    settings.setValue("COM", QString::fromStdString(state.savedPortPath));
  } else {
    return;
  }
  // The modulo keeps any saved index inside the table.
  settings.setValue("BAUD", QString::number(BaudRateTable[state.savedBaudIndex % kBaudRateCount]));
  settings.sync();
}

QString LoadMapBaseAddress(QSettings& settings) {
  const QString base = settings.value("MAPBASE").toString().trimmed();
  return base.isEmpty() ? QStringLiteral("https://maps.google.com") : base;
}

int SelectedPortNumber(const QString& comboText) {
  return ParsePortNumber(comboText.toStdString());
}

}  // namespace zq37
