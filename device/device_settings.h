// The watch's settings record and the operations that read, write and reset
// it. The record comes in two lengths: 4 bytes, and 7 bytes on firmware whose
// version text contains "G" (extendedConfig).
//
//   byte 0  language        byte 4  spdGenie (long form)
//   byte 1  utcOffset, i8,  byte 5  speedAvg, seconds (long form)
//           half hours      byte 6  bit 0 spdFont, bits 1-2 actionSpd,
//   byte 2  unit                    bit 4 spdHistory, bits 5-6 scrollSec
//   byte 3  logMode << 4 | minSpeed          (bits 3 and 7 written 0)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zq37 {

// Asked before the watch's settings are overwritten with the factory values.
inline constexpr const char* kFactoryResetQuestion =
    " Reset the watch's settings to the factory values?";

struct DeviceSettings {
  uint8_t language = 0;
  int8_t utcOffset = 0;
  uint8_t unit = 0;
  uint8_t logMode = 0;
  uint8_t minSpeed = 0;
  uint8_t spdGenie = 0;
  uint8_t speedAvg = 0;
  uint8_t spdFont = 0;
  uint8_t actionSpd = 0;
  uint8_t spdHistory = 0;
  uint8_t scrollSec = 0;
};

inline constexpr size_t kShortSettingsSize = 4;
inline constexpr size_t kLongSettingsSize = 7;

// The program-wide copy: changed only by a read and by a write.
extern DeviceSettings currentSettings;

// Takes the fields of a received record into settings; the six long-form
// fields only when extended.
void DecodeSettingsRecord(const uint8_t* record, bool extended, DeviceSettings& settings);
// Writes the record of settings into out; returns its length (4 or 7).
size_t EncodeSettingsRecord(const DeviceSettings& settings, bool extended,
                            uint8_t out[kLongSettingsSize]);

// The ten boxes of the settings page, in the order they are filled.
enum SettingsBox {
  kBoxLog,
  kBoxMinSpeed,
  kBoxUnit,
  kBoxUtcOffset,
  kBoxSpeedAvg,
  kBoxSpdGenie,
  kBoxActionSpd,
  kBoxSpdFont,
  kBoxHistory,
  kBoxScrollSec,
  kSettingsBoxCount
};
// A box's item index; -1 is a box without a selection.
using SettingsBoxIndices = std::array<int, kSettingsBoxCount>;

// The item every box shows for settings. Values outside a box's list give -1.
SettingsBoxIndices BoxIndicesOf(const DeviceSettings& settings);
// The settings chosen in the boxes. A box without a selection keeps the value
// of current; the six long-form boxes are taken only when extended.
DeviceSettings SettingsFromBoxes(const SettingsBoxIndices& boxes, bool extended,
                                 const DeviceSettings& current);

// The operations on activePort. 0 on success, 1 on failure; the failure has
// been shown in a message box and the success logged as a memo line.
int ReadDeviceSettings(bool extended);
int WriteDeviceSettings(const DeviceSettings& chosen, bool extended);
// Resets the watch's settings to their factory values. The caller reads them
// back afterwards, whatever the result.
int FactoryResetSettings();

}  // namespace zq37
