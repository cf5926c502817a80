// The ten boxes of the settings page as texts: each box's label and its
// items, in item-index order. The window fills its boxes from these, and the
// command line shows and parses settings by them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_settings.h"

namespace zq37 {

// "MIN SPEED"
const char* SettingsBoxLabel(SettingsBox box);
// "OFF", "1HZ", "5HZ", "SMART" (texts as the boxes show them, blanks and all)
const std::vector<std::string>& SettingsBoxItems(SettingsBox box);
// The long-form boxes: only a watch with the 7-byte record keeps them.
bool IsLongFormBox(SettingsBox box);

// The box a name stands for: its label, blanks written as underscores or
// kept, in any letter case ("min_speed", "MIN SPEED").
std::optional<SettingsBox> SettingsBoxNamed(std::string_view name);
// The index of the item a value names, compared without blanks and in any
// letter case ("1.5sec" names "1.5 SEC"); nullopt when it names none.
std::optional<int> SettingsItemNamed(SettingsBox box, std::string_view value);
// "LOGGING, 1HZ": the label with underscores, and the item without its
// trailing blanks; an empty value for a box without a selection.
std::string SettingsBoxName(SettingsBox box);
std::string SettingsItemText(SettingsBox box, int index);

}  // namespace zq37
