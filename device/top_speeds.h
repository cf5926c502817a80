// The watch's two top-ten lists: its ten best speeds and its ten best average
// speeds (averaged over the watch's averaging time), read as cm/s and shown in
// the unit set on the watch.
//
// Answer 201 carries 10 x u16 best speeds, rank 1 first, then 10 x u16 best
// averages, little-endian, 40 bytes in all.
//
// The download shows 22 lines in the log and keeps the same lines, each
// ended by CR LF, in "ZQ37.SPD":
//   ===TOP 10 MAX SPEED===
//   1    36.00KMH          (rank, "%-3d%3d.%02d" and the unit)
//   ...
//   ===TOP 10 MAX AVG SPEED===
//   1    36.00KMH-10S      (the same, and the averaging time)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zq37 {

inline constexpr const char* kTopSpeedsFileName = "ZQ37.SPD";
inline constexpr size_t kTopSpeedsPayloadSize = 40;

struct TopSpeedLists {
  std::array<uint16_t, 10> best{};         // cm/s, rank 1 first
  std::array<uint16_t, 10> bestAverage{};  // cm/s, rank 1 first
};

// A speed in thousandths of the display unit. The unit name is chosen by
// unit AND 3 and the factor by unit mod 3, so unit 3 shows km/h values.
int32_t ScaleSpeed(uint16_t speedCmS, uint8_t unit);
// "%-3d%3d.%02d%s": rank, whole units, two decimals, unit name.
std::string SpeedLine(int rank, uint16_t speedCmS, uint8_t unit);
// The speed line followed by the averaging time, "-%dS".
std::string AverageSpeedLine(int rank, uint16_t speedCmS, uint8_t unit, uint8_t speedAvg);
// The 22 lines of both lists.
std::vector<std::string> TopSpeedLines(const TopSpeedLists& lists, uint8_t unit, uint8_t speedAvg);

// Results of the operations below.
enum TopSpeedsResult {
  kTopSpeedsDone = 0,
  kTopSpeedsNoPort = 1,     // shown in a message box; nothing sent
  kTopSpeedsNoAnswer = 2,   // no answer, or one shorter than the lists: nothing shown
  kTopSpeedsNotSaved = 3,   // lines shown, the file could not be written (a line says why)
  kTopSpeedsDeclined = 4,   // the user did not confirm the clear; nothing sent
  kTopSpeedsNotCleared = 5  // the clear was not acknowledged; shown in a message box
};

// Reads both lists from activePort, shows their lines in the log (in the
// unit and averaging time of currentSettings) and writes them to
// "ZQ37.SPD" in folder. *why (may be null) gets the reason for
// kTopSpeedsNotSaved.
int DownloadTopSpeeds(const std::string& folder, std::string* why = nullptr);
// Asks first, then clears both lists in the watch.
int ClearTopSpeeds();

}  // namespace zq37
