// Cuts the bytes the host writes into complete frames, A0 A2 through B0 B3.
// Bytes that cannot start a frame are skipped; a frame may arrive in any
// number of pieces (the host writes head, payload and tail separately).
//
// Like the watch's firmware, the framer never waits long for a request that
// cannot come: a length larger than any request is not a frame start, and a
// request whose bytes stop arriving for kRequestGapUs is dropped, so the next
// good request is answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq37::sim {

// Largest body (id + payload) of any request: a track write of 240 bytes is
// id, address, length and data, 247 bytes; the watch's buffer holds 256.
inline constexpr size_t kMaxRequestBody = 256;
// A request whose next byte has not come for this long is given up: longer
// than the host ever pauses inside one request, shorter than its shortest
// wait for an answer (800 ms), so its next try is heard.
inline constexpr uint64_t kRequestGapUs = 500'000;

class RequestFramer {
 public:
  // The frames completed by these bytes, written at nowUs (microseconds),
  // each as it was on the wire.
  std::vector<std::vector<uint8_t>> Feed(const uint8_t* data, size_t n, uint64_t nowUs);

 private:
  std::vector<uint8_t> buffer_;
  uint64_t lastByteUs_ = 0;
};

// True when the frame's checksum matches its id and payload.
bool FrameChecksumOk(const std::vector<uint8_t>& frame);

}  // namespace zq37::sim
