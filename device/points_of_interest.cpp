/*
 * Converts between the watch's point records, signed integers in 1e-7 degree, and "lat,lon" text,
 * and runs the slot operations on activePort. DownloadPois reads each chosen slot through
 * ReadPoiSlot and turns answers into text with PointText; UploadPois parses each chosen slot's
 * text with ParsePointText and sends it in a built frame; DeletePois sends one command byte per
 * slot. Each operation first checks activePort, then walks slots 0 to 3 in order, logging a line
 * per chosen slot and carrying on past failures.
 */
#include "device/points_of_interest.h"

#include <cstdio>
#include <cstdlib>

#include "link/com_port.h"
#include "link/frame.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"

namespace zq37 {

namespace {

constexpr uint16_t kPoiWait = 2000;
constexpr int64_t kUnitsPerDegree = 10000000;
constexpr int kDecimals = 7;
constexpr int64_t kMaxLatitude = 90 * kUnitsPerDegree;
constexpr int64_t kMaxLongitude = 180 * kUnitsPerDegree;

// The point the window's second POI box opens on the map.
constexpr PoiPoint kFixedMapPoint{250619373, 1216457805};

// Little-endian, low byte first; going through uint32_t makes the shifts defined for negative
// values, so -1 becomes FF FF FF FF.
void PutI32(uint8_t* at, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "-12.3456789" (at most seven decimals) as 1e-7 degree, within +-limit.
std::optional<int32_t> Degrees(std::string_view text, int64_t limit) {
  text = Trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // The check inside the loop only keeps long digit runs from overflowing; the real range check on
  // the whole value comes at the end.
  int64_t whole = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > limit) return std::nullopt;
  }
  // No whole digits ("", "-", ".5") is no number.
  if (i == 0) return std::nullopt;
  int64_t fraction = 0;
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (++decimals > kDecimals) return std::nullopt;
      fraction = fraction * 10 + (text[i] - '0');
    }
    // A point with no digits after it ("12.") is rejected.
    if (decimals == 0) return std::nullopt;
  }
  // Anything left after the digits, such as a second minus, an exponent or a tab (Trimmed strips
  // only spaces), rejects the text.
  if (i != text.size()) return std::nullopt;
  // Pads the fraction to seven decimals: "12.5" gives fraction 5000000 and value 125000000.
  for (int d = decimals; d < kDecimals; ++d) fraction *= 10;
  const int64_t value = whole * kUnitsPerDegree + fraction;
  // "90.0000001" as a latitude gives 900000001, over the 900000000 limit, so it is refused; "-90"
  // passes as -900000000.
  if (value > limit) return std::nullopt;
  // The limit is at most 1800000000, so the cast cannot overflow int32_t.
  return static_cast<int32_t>(negative ? -value : value);
}

std::string SlotLine(const char* format, int slot) {
  char line[64];
  // Slots print one-based, so format must hold exactly one %d.
  std::snprintf(line, sizeof line, format, slot + 1);
  return line;
}

}  // namespace

std::string CoordinateText(int32_t tenMillionths) {
  // Widened before llabs so that INT32_MIN has a magnitude; the sign is printed apart because a
  // whole part of 0 would lose it: -5 gives "-0.0000005".
  const int64_t v = tenMillionths;
  const int64_t magnitude = std::llabs(v);
  char text[24];
  std::snprintf(text, sizeof text, "%s%lld.%07lld", v < 0 ? "-" : "",
                static_cast<long long>(magnitude / kUnitsPerDegree),
                static_cast<long long>(magnitude % kUnitsPerDegree));
  return text;
}

std::string PointText(const PoiPoint& point) {
  return CoordinateText(point.lat) + "," + CoordinateText(point.lon);
}

std::optional<PoiPoint> ParsePointText(std::string_view text) {
  // Splits at the first comma; a second comma ends up in the longitude text and makes it fail.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<int32_t> lat = Degrees(text.substr(0, comma), kMaxLatitude);
  const std::optional<int32_t> lon = Degrees(text.substr(comma + 1), kMaxLongitude);
  if (!lat || !lon) return std::nullopt;
  return PoiPoint{*lat, *lon};
}

int DownloadPois(const PoiSlotChoice& slots, PoiSlotTexts& texts) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port not open Error!");
    return kPoiNoPort;
  }
  // Once a slot fails, later successful slots do not reset the result.
  int result = kPoiDone;
  for (int s = 0; s < kPoiSlotCount; ++s) {
    if (!slots[s]) continue;
    const std::optional<PoiPoint> point = ReadPoiSlot(s);
    if (!point) {
      ui.AppendMemoLine(SlotLine("POI#%d download or null failed.", s));
      result = kPoiSlotFailed;
      continue;
    }
    // Only slots that answered get new text.
    texts[s] = PointText(*point);
    ui.AppendMemoLine(texts[s]);
  }
  return result;
}

std::optional<PoiPoint> ReadPoiSlot(int slot) {
  SendCommandByte(activePort, kMsgReadPoi, static_cast<uint8_t>(slot));
  // An answer too short for both coordinates counts as no answer.
  uint32_t lat = 0, lon = 0;
  if (AwaitResponse(activePort, ResponseId(kMsgReadPoi), kPoiWait) != 0 ||
      !PayloadReader().U32(0, lat) || !PayloadReader().U32(4, lon)) {
    return std::nullopt;
  }
  // The raw 32-bit values are read back as signed, so south and west come out negative.
  return PoiPoint{static_cast<int32_t>(lat), static_cast<int32_t>(lon)};
}

int UploadPois(const PoiSlotChoice& slots, const PoiSlotTexts& texts) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("TBD:Com port not open Error!");
    return kPoiNoPort;
  }
  int result = kPoiDone;
  for (int s = 0; s < kPoiSlotCount; ++s) {
    if (!slots[s]) continue;
    const std::optional<PoiPoint> point = ParsePointText(texts[s]);
    if (!point) {
      ui.AppendMemoLine(
          SlotLine("POI#%d not uploaded: its box does not hold latitude,longitude", s) +
          " in degrees (e.g. 25.0619373,121.6457805).");
      result = kPoiSlotFailed;
      continue;
    }
    // Slot byte, then latitude and longitude little-endian: the write request's nine bytes.
    uint8_t payload[9];
    payload[0] = static_cast<uint8_t>(s);
    PutI32(payload + 1, point->lat);
    PutI32(payload + 5, point->lon);
    uint8_t frame[sizeof payload + kFrameOverhead];
    BuildFrame(kMsgWritePoi, payload, sizeof payload, frame, false);
    SendReadyFrame(activePort, frame, sizeof frame);
    if (AwaitResponse(activePort, kMsgAck, kPoiWait) != 0) {
      ui.AppendMemoLine(SlotLine("POI#%d upload failed.", s));
      result = kPoiSlotFailed;
      continue;
    }
    ui.AppendMemoLine(SlotLine("POI#%d(", s) + PointText(*point) + ") uploaded successfully.");
  }
  return result;
}

int DeletePois(const PoiSlotChoice& slots) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port not open Error!");
    return kPoiNoPort;
  }
  int result = kPoiDone;
  for (int s = 0; s < kPoiSlotCount; ++s) {
    if (!slots[s]) continue;
    SendCommandByte(activePort, kMsgDeletePoi, static_cast<uint8_t>(s));
    // Only an ack within kPoiWait counts as deleted.
    if (AwaitResponse(activePort, kMsgAck, kPoiWait) == 0) {
      ui.AppendMemoLine(SlotLine("POI#%d deleted successfully.", s));
    } else {
      ui.AppendMemoLine(SlotLine("POI#%d delete failed.", s));
      result = kPoiSlotFailed;
    }
  }
  return result;
}

std::string FixedPoiMapLink(std::string_view mapBaseAddress) {
  // The span and map type are fixed; only the point varies.
  return std::string(mapBaseAddress) + "/maps?q=" + PointText(kFixedMapPoint) +
         "&spn=0.05636,0.011996&t=k  ";
}

}  // namespace zq37
