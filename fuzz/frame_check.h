// What every accepted frame must be: whole, in the bytes that arrived, with
// its right checksum.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "link/frame.h"
#include "link/frame_parser.h"

namespace zq37::fuzz {

// The frame now in RxFrame, as it was on the wire up to its checksum.
inline std::vector<uint8_t> AcceptedHead() {
  const uint16_t length = static_cast<uint16_t>(RxFrame[2] | (RxFrame[3] << 8));
  Check(length >= 1 && length <= kMaxFrameBody, "accepted length out of range");
  std::vector<uint8_t> head(RxFrame, RxFrame + 4 + length);
  const uint16_t sum = FrameChecksum(RxFrame + 4, length);
  head.push_back(static_cast<uint8_t>(sum & 0xFF));
  head.push_back(static_cast<uint8_t>(sum >> 8));
  return head;
}

// True when head occurs in bytes[0, end).
inline bool OccursBefore(const std::vector<uint8_t>& bytes, size_t end,
                         const std::vector<uint8_t>& head) {
  return std::search(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), head.begin(),
                     head.end()) != bytes.begin() + static_cast<std::ptrdiff_t>(end);
}

}  // namespace zq37::fuzz
