/*
 * Keeps the port, baud rate, map address and window size between runs as trimmed text values in a
 * SettingsStore. Loads never fail: an unreadable value falls back to a default or to nothing;
 * saves return the store's Save result. Pseudo-terminal paths are kept out in both directions.
 */
#include "device/port_settings.h"

#include <cerrno>
#include <cstdlib>

#include "device/connection.h"
#include "link/port_list.h"

namespace zq37 {

namespace {

constexpr long kDefaultBaud = 460800;
constexpr const char* kDefaultMapBase = "https://maps.google.com";

std::string Trim(const std::string& text) {
  // Strips spaces and tabs; an all-blank value becomes empty, which ParseLong then rejects.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole text as a decimal number, as a settings value is read.
bool ParseLong(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text.c_str(), &end, 10);
  // strtol takes a leading sign; the end check rejects trailing text such as "460800x", and errno
  // catches out-of-range numbers.
  return errno == 0 && end == text.c_str() + text.size();
}

// Pseudo-terminals are numbered anew for every terminal that opens: a saved
// one may by now belong to someone's shell, which must never receive watch
// commands. A link to one (zq37-sim --link PATH) has a path of its own.
bool IsPseudoTerminal(const std::string& path) { return path.rfind("/dev/pts/", 0) == 0; }

}  // namespace

int BaudIndexOf(long value) {
  for (int i = 0; i < kBaudRateCount; ++i) {
    // A value v matches an entry of v or of v x 100, so a stored rate in hundreds of bps still
    // finds its index.
    if (value == BaudRateTable[i] || value * 100 == BaudRateTable[i]) return i;
  }
  // An unknown rate falls to index 0, not to kDefaultBaud's index.
  return 0;
}

SavedPort LoadPortSettings(const SettingsStore& settings) {
  SavedPort saved;
  long baud = 0;
  saved.baudIndex = BaudIndexOf(ParseLong(Trim(settings.Value("BAUD").value_or("")), baud)
                                    ? baud
                                    : kDefaultBaud);

  const std::string com = Trim(settings.Value("COM").value_or(""));
  long number = 0;
  if (ParseLong(com, number)) {
    // "5" gives "COM5"; 0 or a negative number leaves the text empty, so the first port is chosen.
    if (number > 0) saved.comboText = "COM" + std::to_string(number);
  } else if (!com.empty() && !IsPseudoTerminal(com)) {
    saved.comboText = com;
  }
  return saved;
}

bool SavePortSettings(SettingsStore& settings, const ConnectionState& state) {
  // A COM number wins over a path; with neither, BAUD is left alone too.
  if (state.savedComNumber != 0) {
    settings.SetValue("COM", std::to_string(state.savedComNumber));
  } else if (!state.savedPortPath.empty() && !IsPseudoTerminal(state.savedPortPath)) {
    settings.SetValue("COM", state.savedPortPath);
  } else {
    return true;
  }
  // The modulo keeps a stray index inside the table.
  settings.SetValue("BAUD", std::to_string(BaudRateTable[state.savedBaudIndex % kBaudRateCount]));
  return settings.Save();
}

std::string LoadMapBaseAddress(const SettingsStore& settings) {
  const std::string base = Trim(settings.Value("MAPBASE").value_or(""));
  return base.empty() ? kDefaultMapBase : base;
}

std::optional<WindowSize> LoadWindowSize(const SettingsStore& settings) {
  constexpr long kLargestSide = 32767;
  long width = 0, height = 0;
  if (!ParseLong(Trim(settings.Value("WIDTH").value_or("")), width) ||
      !ParseLong(Trim(settings.Value("HEIGHT").value_or("")), height) || width < 1 ||
      height < 1 || width > kLargestSide || height > kLargestSide) {
    return std::nullopt;
  }
  return WindowSize{static_cast<int>(width), static_cast<int>(height)};
}

bool SaveWindowSize(SettingsStore& settings, WindowSize size) {
  settings.SetValue("WIDTH", std::to_string(size.width));
  settings.SetValue("HEIGHT", std::to_string(size.height));
  return settings.Save();
}

int SelectedPortNumber(const std::string& comboText) { return ParsePortNumber(comboText); }

}  // namespace zq37
