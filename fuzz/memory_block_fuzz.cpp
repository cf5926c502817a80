// The memory-block reader alone, reading a memory whose blocks often repeat
// one another (a log of a board at rest, erased flash), from a watch whose
// timing the fuzzer chooses request by request: on time, late, never, held
// back until a later request, or twice (back to back or with a pause; the
// watch answers a request at most twice, and the reader counts on that; a
// copy comes within twice the wait or not at all).
// Repeated blocks are what makes a late twin look like the block being read.
// Invariant: every block the reader accepts is exactly the memory at its
// address, a whole number of records no longer than asked; a failed read
// says why.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "logdata/memory_block.h"
#include "tests/support/block_watch.h"
#include "tests/support/recording_ui.h"

namespace zq37::fuzz {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBase = 0x10000;

// Up to 8 blocks of 32 to 1024 bytes; each is a copy of an earlier one, one
// byte repeated, or bytes of its own.
Bytes BuildMemory(FuzzInput& in, uint16_t blockLength) {
  const int blocks = 1 + in.Byte() % 8;
  Bytes memory;
  for (int b = 0; b < blocks; ++b) {
    const uint8_t how = in.Byte();
    Bytes block(blockLength, how);
    if (how % 3 == 0 && b > 0) {
      const size_t from = size_t{in.Byte() % static_cast<unsigned>(b)} * blockLength;
      std::copy_n(memory.begin() + static_cast<ptrdiff_t>(from), blockLength, block.begin());
    } else if (how % 3 == 1) {
      for (size_t i = 0; i < blockLength; ++i) block[i] = static_cast<uint8_t>(how * 7 + i / 32);
    }
    memory.insert(memory.end(), block.begin(), block.end());
  }
  return memory;
}

test::BlockFate NextFate(FuzzInput& in, uint32_t requestNumber) {
  const uint8_t kind = in.Byte();
  const uint8_t amount = in.Byte();
  test::BlockFate fate;
  switch (kind % 6) {
    case 0:
    case 1:
      break;  // on time
    case 2:   // late, up to well past the wait
      fate.delayMs = uint32_t{amount} * 2;
      break;
    case 3:
      fate.answered = false;
      break;
    case 4:  // held until a later request
      fate.afterRequest = requestNumber + 1 + amount % 8;
      fate.delayMs = 1 + amount / 8;
      break;
    case 5:  // sent twice, back to back or with a pause of up to 150 ms
      // A copy later than twice the wait (400 ms here: the first poll of
      // 100 ms and 100 polls) is taken to be lost, as every late answer is;
      // the rest leaves room for the answers queued before it on the line.
      fate.copies = 2;
      fate.copyAfterMs = amount * 150u / 255u;
      break;
  }
  return fate;
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  const uint16_t blockLength = static_cast<uint16_t>(32 * (1 + in.Byte() % 32));
  auto watch = std::make_shared<test::BlockWatchState>();
  watch->base = kBase;
  watch->memory = BuildMemory(in, blockLength);
  for (uint32_t n = 1; !in.Empty() && n <= 512; ++n) watch->fates.push_back(NextFate(in, n));

  test::RecordingUi ui;
  VirtualClock clock;
  platform = Platform{&ui, &clock, [&](const std::string&, const std::string&, std::string*) {
                        return std::make_unique<test::BlockWatch>(watch, clock);
                      }};
  ResetFrameParser();
  activePort = OpenComPort("FUZZ", "460800,N,8,1", &comPortStorage);

  // A wait of about 100 ms: an answer of 1024 bytes takes 23 ms on the line.
  MemoryBlockReader reader(4, 100);
  const uint32_t end = kBase + static_cast<uint32_t>(watch->memory.size());
  uint32_t address = kBase;
  while (address < end) {
    const uint16_t asking = static_cast<uint16_t>(std::min<uint32_t>(blockLength, end - address));
    const BlockRead read = reader.Read(address, asking, address - kBase);
    if (read != BlockRead::kBlock) {
      Check(read == BlockRead::kUnanswered || !reader.stopReason().empty(),
            "a block read stopped without a reason");
      break;
    }
    const uint16_t got = reader.blockLength();
    Check(got > 0 && got <= asking && got % 32 == 0, "a block of a length not asked for");
    Check(Bytes(reader.block(), reader.block() + got) == watch->Read(address, got),
          "a block that is not the memory at its address");
    address += got;
  }

  CloseComPort(activePort);
  activePort = nullptr;
  UseDefaultPlatform();
  return 0;
}
