// The 64 KB track memory of the older ZQ19 watch, at device addresses
// 0..65535: four areas of 16384 bytes, each a list of 16-byte track points
// that ends at the first point whose time word is 0 or FFFFFFFFh (erased).
#pragma once

#include <cstdint>
#include <vector>

namespace zq37::sim {

inline constexpr uint32_t kTrackImageSize = 65536;
inline constexpr uint32_t kTrackAreaSize = 16384;
inline constexpr uint32_t kTrackPointSize = 16;

// Three recorded tracks (areas 0..2) and an erased fourth area.
std::vector<uint8_t> BuildTrackImage(uint32_t seed);

// Points in the track of area t, counted as a reader of the image counts them.
uint32_t CountTrackPoints(const std::vector<uint8_t>& image, uint32_t t);

}  // namespace zq37::sim
