// The receive path under hostile bytes: from the channel through the receive
// ring (any chunk size, a small ring that overruns) and the parser to the
// response wait. Every frame the wait reports must be whole: its start,
// length, body and right checksum stand together in the bytes that arrived;
// a frame that lost bytes in an overrun is never reported.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/frame_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scripted_platform.h"
#include "link/frame.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  const uint8_t ringSteer = in.Byte();
  const uint8_t chunkSteer = in.Byte();
  const uint8_t spacing = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  // From a ring that overruns on most inputs to the full one.
  const uint32_t ring = ringSteer < 192 ? 16u + ringSteer * 4u : kRingCapacity;
  ScriptedPlatform link(ring);
  activePort->readChunkSize = static_cast<uint16_t>(1 + chunkSteer);
  // The bytes come in bursts of 64, spacing x 10 us apart: the ring fills
  // when they come faster than the waits fetch them.
  for (size_t at = 0; at < bytes.size(); at += 64) {
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    const auto to = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 64, bytes.size()));
    link.ArriveIn(static_cast<double>(at / 64) * spacing * 0.01, std::vector<uint8_t>(from, to));
  }
  for (size_t frames = 0; frames <= bytes.size(); ++frames) {
    if (WaitForFrame(activePort, 0, 3) < 0) break;
    Check(OccursBefore(bytes, bytes.size(), AcceptedHead()),
          "frame through the ring is not in the input whole");
  }
  return 0;
}
