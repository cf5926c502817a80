// The track memory of the older ZQ19 watch: the first 64 KB of its flash,
// device addresses 0 to 65535, read and written as one image.
//
//   0      16384    32768    49152    65536
//   | Track#1 | Track#2 | Track#3 | Track#4 |     four areas, each four
//                                                 4096-byte erase sectors
//
// An area begins with a list of 16-byte track points (little-endian):
//
//   offset  width  field         meaning
//   0       u32    utc           PackedUtc; 0 or FFFFFFFFh (erased) ends the list
//   4       i32    lat           latitude, 1e-7 degree, north positive
//   8       i32    lon           longitude, 1e-7 degree, east positive
//   12      u16    altPlus1000   altitude in metres plus 1000
//   14      u8     course        course over ground, whole degrees
//   15      u8     speedKmh      speed, km/h
//
// The list holds at most 1000 points (16000 bytes); the last 384 bytes of an
// area are never read as points.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zq37 {

inline constexpr uint32_t kTrkImageSize = 65536;
inline constexpr uint32_t kTrkAreaSize = 16384;
inline constexpr int kTrkAreaCount = 4;
inline constexpr uint32_t kTrkSectorSize = 4096;
inline constexpr uint32_t kTrkPointSize = 16;
inline constexpr uint32_t kTrkMaxPoints = 1000;

// The files, all in the current working directory.
inline constexpr const char* kTrkImageFile = "ZQ19_TRK_64KB.bin";      // as downloaded
inline constexpr const char* kTrkUploadFile = "ZQ19_TRK_64KB_X.BIN";   // what an upload writes

struct TrkPoint {
  uint32_t utc = 0;
  int32_t lat = 0;
  int32_t lon = 0;
  uint16_t altPlus1000 = 0;
  uint8_t course = 0;
  uint8_t speedKmh = 0;
};

// The 16 bytes at `bytes`.
TrkPoint DecodeTrkPoint(const uint8_t* bytes);
// True for the time words that end a track.
constexpr bool EndsTrack(uint32_t utc) { return utc == 0 || utc == 0xFFFFFFFFu; }

}  // namespace zq37
