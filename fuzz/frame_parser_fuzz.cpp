// The frame parser under hostile bytes, fed one byte at a time and in
// calls of any size (a call stops at the byte that completes a frame). Every
// frame reported must be whole: its start, length, body and right checksum
// stand together in the bytes that arrived, and it ends at B0 B3.
#include <cstdint>
#include <vector>

#include "fuzz/frame_check.h"
#include "fuzz/fuzz_input.h"
#include "link/frame.h"
#include "link/frame_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  const uint8_t callSize = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  ResetFrameParser();
  // callSize 0: one byte at a time; else calls of up to callSize bytes.
  const size_t step = callSize == 0 ? 1 : callSize;
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t count = static_cast<uint8_t>(std::min(step, bytes.size() - at));
    const uint8_t* call = bytes.data() + at;
    size_t used = count;
    if (FeedParser(call, count) != 0) {
      // The frame ends at a B0 B3 of this call, and the next call goes on
      // after it, as the response wait does.
      const std::vector<uint8_t> head = AcceptedHead();
      used = 0;
      for (size_t i = 0; i < count; ++i) {
        if (call[i] == kFrameEnd2 && at + i >= 1 && bytes[at + i - 1] == kFrameEnd1 &&
            OccursBefore(bytes, at + i, head)) {
          used = i + 1;
          break;
        }
      }
      Check(used != 0, "accepted frame is not in the input whole");
    }
    at += used;
  }
  return 0;
}
