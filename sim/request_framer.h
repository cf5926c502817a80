// Cuts the bytes the host writes into complete frames, A0 A2 through B0 B3.
// Bytes that cannot start a frame are skipped; a frame may arrive in any
// number of pieces (the host writes head, payload and tail separately).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq37::sim {

class RequestFramer {
 public:
  // The frames completed by these bytes, each as it was on the wire.
  std::vector<std::vector<uint8_t>> Feed(const uint8_t* data, size_t n);

 private:
  std::vector<uint8_t> buffer_;
};

// True when the frame's checksum matches its id and payload.
bool FrameChecksumOk(const std::vector<uint8_t>& frame);

}  // namespace zq37::sim
