// Reading one block of the watch's memory: request 4 (u32 address, u16
// length, little-endian), answered by 132 whose length field is the block
// length + 1. The log download and the track memory download read this way,
// each with its own block size, wait and attempts.
#pragma once

#include <cstdint>
#include <string>

namespace zq37 {

// Answers of the wrong length for one block before a transfer gives up.
inline constexpr int kMaxWrongLengthAnswers = 4;

// Asks for `length` bytes at `address` until an answer comes, at most
// `attempts` times, waiting `waitCount` polls for each. Every request left
// unanswered adds "Timeout:No ack,retry..<frames seen>" to the memo, counts
// in `timeouts` (wrapping like the counter it stands for), puts the gauge
// back at gaugePosition and drops what the receive side holds. False when no
// request was answered.
bool RequestMemoryBlock(uint32_t address, uint16_t length, int attempts, uint16_t waitCount,
                        uint32_t gaugePosition, uint8_t& timeouts);

// The answer just received, when it holds exactly `length` bytes; nullptr
// for an answer of another length, which is asked for again without costing
// an attempt.
const uint8_t* MemoryBlockOfLength(uint16_t length);

// Counts the wrong-length answers for one block; a good answer starts the
// count again. One is a glitch and is asked for again; kMaxWrongLengthAnswers
// in a row mean the watch cannot give this block, and asking on would never
// end.
class WrongLengthAnswers {
 public:
  void Reset() { count_ = 0; }
  // Counts one more; the memo line that ends the transfer once there are too
  // many, empty before.
  std::string CountAt(uint32_t address);

 private:
  int count_ = 0;
};

}  // namespace zq37
