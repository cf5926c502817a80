/*
 * Keeps the host's bytes in buffer_ across calls and scans from its front, dropping a single byte
 * whenever it cannot begin a frame with a length in range and a good end pair, and stopping at the
 * first frame still incomplete. Completed frames are copied out, and consumed and skipped bytes
 * are erased together.
 */
#include "sim/request_framer.h"

#include "link/frame.h"

namespace zq37::sim {

std::vector<std::vector<uint8_t>> RequestFramer::Feed(const uint8_t* data, size_t n,
                                                      uint64_t nowUs) {
  // What waits here is the start of a request that stopped coming.
  if (!buffer_.empty() && nowUs >= lastByteUs_ + kRequestGapUs) buffer_.clear();
  if (n > 0) lastByteUs_ = nowUs;
  buffer_.insert(buffer_.end(), data, data + n);
  std::vector<std::vector<uint8_t>> frames;
  size_t at = 0;  // first byte not yet consumed
  while (at < buffer_.size()) {
    const size_t have = buffer_.size() - at;
    const uint8_t* b = buffer_.data() + at;
    if (b[0] != kFrameStart1 || (have >= 2 && b[1] != kFrameStart2)) {
      ++at;
      continue;
    }
    if (have < 4) break;
    const size_t length = b[2] | (b[3] << 8);
    if (length == 0 || length > kMaxRequestBody) {
      ++at;
      continue;
    }
    // Two start bytes, two length bytes, the body, a two-byte checksum and two end bytes: a length
    // of 5 gives 13 bytes, with the end pair at 11 and 12.
    const size_t total = length + 8;
    if (have < total) break;
    if (b[total - 2] != kFrameEnd1 || b[total - 1] != kFrameEnd2) {
      ++at;
      continue;
    }
    frames.emplace_back(b, b + total);
    at += total;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at));
  return frames;
}

bool FrameChecksumOk(const std::vector<uint8_t>& frame) {
  const size_t length = frame[2] | (frame[3] << 8);
  const uint16_t sum = FrameChecksum(frame.data() + 4, static_cast<uint16_t>(length));
  const uint16_t sent = static_cast<uint16_t>(frame[4 + length] | (frame[5 + length] << 8));
  return sum == sent;
}

}  // namespace zq37::sim
