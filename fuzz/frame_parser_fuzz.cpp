// The receive side of the link under hostile bytes: the parser fed one byte
// at a time, and the whole path from the channel through the receive ring
// (any chunk size, a small ring that overruns) to the response wait.
//
// Every frame reported must be whole: its start, length, body and right
// checksum stand together in the bytes that arrived, and it ends at B0 B3.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/scripted_platform.h"
#include "link/frame.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"

namespace zq37::fuzz {
namespace {

// The frame now in RxFrame, as it was on the wire up to its checksum.
std::vector<uint8_t> AcceptedHead() {
  const uint16_t length = static_cast<uint16_t>(RxFrame[2] | (RxFrame[3] << 8));
  Check(length >= 1 && length <= kMaxFrameBody, "accepted length out of range");
  std::vector<uint8_t> head(RxFrame, RxFrame + 4 + length);
  const uint16_t sum = FrameChecksum(RxFrame + 4, length);
  head.push_back(static_cast<uint8_t>(sum & 0xFF));
  head.push_back(static_cast<uint8_t>(sum >> 8));
  return head;
}

// True when head occurs in bytes[0, end).
bool OccursBefore(const std::vector<uint8_t>& bytes, size_t end, const std::vector<uint8_t>& head) {
  return std::search(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end),
                     head.begin(), head.end()) != bytes.begin() + static_cast<std::ptrdiff_t>(end);
}

void ByteByByte(const std::vector<uint8_t>& bytes) {
  ResetFrameParser();
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (FeedParser(&bytes[i], 1) == 0) continue;
    Check(i >= 1 && bytes[i] == kFrameEnd2 && bytes[i - 1] == kFrameEnd1, "frame not ended by B0 B3");
    Check(OccursBefore(bytes, i, AcceptedHead()), "accepted frame is not in the input whole");
  }
}

void ThroughTheRing(uint8_t ringSteer, uint8_t chunkSteer, uint8_t spacing,
                    const std::vector<uint8_t>& bytes) {
  // From a ring that overruns on most inputs to the full one.
  const uint32_t ring = ringSteer < 48 ? 16u + ringSteer * 8u : kRingCapacity;
  ScriptedPlatform link(ring);
  activePort->readChunkSize = static_cast<uint16_t>(1 + chunkSteer);
  // The bytes come in bursts of 64, spacing x 10 us apart: the ring fills
  // when they come faster than the waits fetch them.
  for (size_t at = 0; at < bytes.size(); at += 64) {
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    const auto to = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 64, bytes.size()));
    link.ArriveIn(static_cast<double>(at / 64) * spacing * 0.01, std::vector<uint8_t>(from, to));
  }
  for (int frames = 0; frames <= static_cast<int>(bytes.size()); ++frames) {
    if (WaitForFrame(activePort, 0, 3) < 0) break;
    Check(OccursBefore(bytes, bytes.size(), AcceptedHead()),
          "frame through the ring is not in the input whole");
  }
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  const uint8_t ringSteer = in.Byte();
  const uint8_t chunkSteer = in.Byte();
  const uint8_t spacing = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  ByteByByte(bytes);
  // The path through the ring costs a hundred polls or more; a quarter of
  // the inputs take it, so that the parser itself gets most of the runs.
  if (ringSteer < 64) ThroughTheRing(ringSteer, chunkSteer, spacing, bytes);
  return 0;
}
