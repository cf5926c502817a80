// Small helpers for talking to a WatchModel in tests: build a request, read
// everything the watch sends, and cut it into frames with a parser of our own
// (not the model's), so that a framing mistake in the model shows up.
#pragma once

#include <cstdint>
#include <vector>

#include "link/frame.h"
#include "sim/watch_model.h"

namespace zq37::sim::test {

// A watch that sends each answer at once, for tests that do not look at timing.
inline WatchConfig UnpacedConfig() {
  WatchConfig c;
  c.bytesPerSecond = 0;
  return c;
}

inline std::vector<uint8_t> Request(uint8_t id, std::vector<uint8_t> payload = {}) {
  std::vector<uint8_t> frame(payload.size() + kFrameOverhead);
  BuildFrame(id, payload.data(), static_cast<uint16_t>(payload.size()), frame.data(), false);
  return frame;
}

inline void Le32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t{v[at]} | (uint32_t{v[at + 1]} << 8) | (uint32_t{v[at + 2]} << 16) |
         (uint32_t{v[at + 3]} << 24);
}
inline uint16_t Get16(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint16_t>(v[at] | (v[at + 1] << 8));
}

// Block read request: u32 address, u16 length.
inline std::vector<uint8_t> ReadMemory(uint32_t address, uint16_t length) {
  std::vector<uint8_t> p;
  Le32(p, address);
  p.push_back(static_cast<uint8_t>(length));
  p.push_back(static_cast<uint8_t>(length >> 8));
  return Request(4, p);
}

struct WireFrame {
  uint8_t id = 0;
  std::vector<uint8_t> payload;
  bool checksumOk = false;
};

// Frames in a byte stream; bytes outside frames are skipped.
inline std::vector<WireFrame> ParseFrames(const std::vector<uint8_t>& bytes) {
  std::vector<WireFrame> frames;
  size_t i = 0;
  while (i + 9 <= bytes.size()) {
    if (bytes[i] != 0xA0 || bytes[i + 1] != 0xA2) {
      ++i;
      continue;
    }
    const size_t len = bytes[i + 2] | (bytes[i + 3] << 8);
    if (len == 0 || i + len + 8 > bytes.size()) break;
    WireFrame f;
    f.id = bytes[i + 4];
    f.payload.assign(bytes.begin() + i + 5, bytes.begin() + i + 4 + len);
    uint32_t sum = 0;
    for (size_t k = 0; k < len; ++k) sum += bytes[i + 4 + k];
    const uint16_t sent = static_cast<uint16_t>(bytes[i + 4 + len] | (bytes[i + 5 + len] << 8));
    f.checksumOk = (sum & 0x7FFF) == sent && bytes[i + 6 + len] == 0xB0 && bytes[i + 7 + len] == 0xB3;
    frames.push_back(std::move(f));
    i += len + 8;
  }
  return frames;
}

// Everything the watch sends up to time `untilUs`.
inline std::vector<uint8_t> ReadAll(WatchModel& watch, uint64_t untilUs) {
  std::vector<uint8_t> out;
  uint8_t buffer[4096];
  for (;;) {
    const size_t n = watch.HostRead(buffer, sizeof buffer, untilUs);
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

// Sends one request at time `atUs` and returns the frames that have come
// back by `atUs + waitUs`.
inline std::vector<WireFrame> Ask(WatchModel& watch, const std::vector<uint8_t>& request,
                                  uint64_t atUs = 0, uint64_t waitUs = 60'000'000) {
  watch.HostWrite(request.data(), request.size(), atUs);
  return ParseFrames(ReadAll(watch, atUs + waitUs));
}

}  // namespace zq37::sim::test
