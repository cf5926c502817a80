// The watch's four points of interest (slots 0 to 3; the window numbers them
// 1 to 4). Each is a latitude and a longitude in 1e-7 degree, north and east
// positive; 0,0 is an empty slot.
//
//   48, byte s          read slot s     -> 176: i32 lat, i32 lon (LE)
//   49, s, lat, lon     write slot s    -> 2
//   50, byte s          delete slot s   -> 2
//
// An operation acts on every chosen slot in slot order, one request per
// slot, and logs one line per slot; a slot that fails does not stop the
// others.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zq37 {

inline constexpr int kPoiSlotCount = 4;

struct PoiPoint {
  int32_t lat = 0;  // 1e-7 degree, north positive
  int32_t lon = 0;  // 1e-7 degree, east positive
};

using PoiSlotChoice = std::array<bool, kPoiSlotCount>;
using PoiSlotTexts = std::array<std::string, kPoiSlotCount>;

// "-33.5012345": one minus sign, whole degrees, seven decimals.
std::string CoordinateText(int32_t tenMillionths);
// "25.0619373,121.6457805"
std::string PointText(const PoiPoint& point);
// The point a text of that form names. Blanks around either number are
// allowed, and fewer than seven decimals; nothing else. Latitudes beyond
// +-90 and longitudes beyond +-180 degrees are no point.
std::optional<PoiPoint> ParsePointText(std::string_view text);

// Results of the operations below.
enum PoiResult {
  kPoiDone = 0,
  kPoiNoPort = 1,      // shown in a message box; nothing sent
  kPoiSlotFailed = 2,  // at least one chosen slot failed (its line says so)
};

// Reads the chosen slots; texts[s] gets the point text of every slot that
// answered and is left alone for the others.
int DownloadPois(const PoiSlotChoice& slots, PoiSlotTexts& texts);
// Reads one slot on activePort (which must be open), without a word to the
// user: its point, or nothing when the watch did not answer in full.
std::optional<PoiPoint> ReadPoiSlot(int slot);
// A slot that holds no point reads as 0,0 (a deleted one, or one never set).
inline bool IsEmptyPoi(const PoiPoint& point) { return point.lat == 0 && point.lon == 0; }
// Writes the point in texts[s] into every chosen slot. A text that is not a
// point is not sent; its line says why.
int UploadPois(const PoiSlotChoice& slots, const PoiSlotTexts& texts);
int DeletePois(const PoiSlotChoice& slots);

// The web-map link of the point the second slot's check box opens:
// 25.0619373 N, 121.6457805 E.
std::string FixedPoiMapLink(std::string_view mapBaseAddress);

}  // namespace zq37
