/*
 * Holds the settings page's ten boxes as label and item texts, built once on first use, and maps
 * between these texts and box and item indexes. Lookups fold text to upper case without blanks,
 * and for box names without underscores, so command-line spellings match the window's captions.
 * The reverse functions write labels with underscores and items without their trailing blanks.
 */
#include "device/settings_boxes.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace zq37 {

namespace {

// Items "0" to last inclusive: Numbers(15) gives 16 items.
std::vector<std::string> Numbers(int last) {
  std::vector<std::string> items;
  for (int i = 0; i <= last; ++i) items.push_back(std::to_string(i));
  return items;
}

// 51 items from "-12:00" to "+13:00" in half hours, at index half + 24; half -3 gives 90 minutes,
// "-01:30", and half 0 gives "+00:00".
std::vector<std::string> UtcOffsets() {
  std::vector<std::string> items;
  for (int half = -24; half <= 26; ++half) {
    const int minutes = std::abs(half) * 30;
    char text[8];
    std::snprintf(text, sizeof text, "%c%02d:%02d", half < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    items.push_back(text);
  }
  return items;
}

// "1S" to "60S", so the index is the seconds minus one.
std::vector<std::string> Seconds() {
  std::vector<std::string> items;
  for (int s = 1; s <= 60; ++s) items.push_back(std::to_string(s) + "S");
  return items;
}

std::vector<std::string> GenieSteps() {
  std::vector<std::string> items = Numbers(63);
  items[40] = "40 ";  // as the watch's own menu has always listed it
  return items;
}

struct BoxTexts {
  const char* label;
  std::vector<std::string> items;
};

const std::array<BoxTexts, kSettingsBoxCount>& Boxes() {
  // A function-local static is built once on the first call and shared by every later lookup.
  static const std::array<BoxTexts, kSettingsBoxCount> boxes = {{
      {"LOGGING", {"OFF", "1HZ", "5HZ", "SMART"}},
      {"MIN SPEED", Numbers(15)},
      {"UNIT", {"KM", "MI", "NM"}},
      {"GMT", UtcOffsets()},
      {"SPEED AVG", Seconds()},
      {"SPD GENIE", GenieSteps()},
      {"ACTION SPD", {"SPEED", "NS AVG"}},
      {"SPD FONT", {"SMALL", "BIG"}},
      {"SPD HISTORY", {"OFF", "ON"}},
      {"SCROLL SEC", {"1 SEC   ", "1.5 SEC", "2 SEC", "2.5SEC"}},
  }};
  return boxes;
}

// Upper case, blanks left out, underscores as blanks.
std::string Folded(std::string_view text, bool underscoreIsBlank) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || (underscoreIsBlank && c == '_')) continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace

const char* SettingsBoxLabel(SettingsBox box) { return Boxes()[box].label; }

const std::vector<std::string>& SettingsBoxItems(SettingsBox box) { return Boxes()[box].items; }

// Depends on the enum order: every box from kBoxSpeedAvg on counts as long-form.
bool IsLongFormBox(SettingsBox box) { return box >= kBoxSpeedAvg; }

std::optional<SettingsBox> SettingsBoxNamed(std::string_view name) {
  const std::string wanted = Folded(name, true);
  for (int b = 0; b < kSettingsBoxCount; ++b) {
    if (Folded(Boxes()[b].label, true) == wanted) return static_cast<SettingsBox>(b);
  }
  return std::nullopt;
}

std::optional<int> SettingsItemNamed(SettingsBox box, std::string_view value) {
  const std::string wanted = Folded(value, false);
  const std::vector<std::string>& items = Boxes()[box].items;
  for (size_t i = 0; i < items.size(); ++i) {
    // An empty folded value never matches, so "" or "  " names no item; "1.5sec" folds to "1.5SEC"
    // and matches "1.5 SEC".
    if (!wanted.empty() && Folded(items[i], false) == wanted) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::string SettingsBoxName(SettingsBox box) {
  std::string name = Boxes()[box].label;
  for (char& c : name) {
    if (c == ' ') c = '_';
  }
  return name;
}

std::string SettingsItemText(SettingsBox box, int index) {
  const std::vector<std::string>& items = Boxes()[box].items;
  // An index outside the items, a box without a selection among them, gives an empty text.
  if (index < 0 || index >= static_cast<int>(items.size())) return "";
  std::string text = items[index];
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace zq37
