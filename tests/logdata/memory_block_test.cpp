// The memory-block reader on its own, against a watch whose every answer's
// timing the test chooses: late answers and copies of earlier blocks are
// never taken for the block being read.
#include "logdata/memory_block.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "tests/support/block_watch.h"
#include "tests/support/recording_ui.h"
#include "tests/support/virtual_time_bound.h"

namespace zq37 {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBase = 0x10000;
constexpr uint16_t kBlock = 256;
// About 300 ms a wait; blocks of 256 bytes take 6 ms on the line.
constexpr uint16_t kWaitPolls = 300;

class BlockReaderTest : public ::testing::Test {
 protected:
  BlockReaderTest() {
    platform = Platform{&ui_, &clock_,
                        test::BoundedOpener(
                            [this](const std::string&, const std::string&,
                                   std::string*) -> std::unique_ptr<SerialChannel> {
                              return std::make_unique<test::BlockWatch>(watch_, clock_);
                            },
                            clock_)};
    ResetFrameParser();
    activePort = OpenComPort("BLOCKS", "460800,N,8,1", &comPortStorage);
    watch_->base = kBase;
  }
  ~BlockReaderTest() override {
    CloseComPort(activePort);
    activePort = nullptr;
    UseDefaultPlatform();
  }

  // `count` blocks, each filled with its own number.
  void FillDistinctBlocks(int count) {
    watch_->memory.clear();
    for (int b = 1; b <= count; ++b) watch_->memory.insert(watch_->memory.end(), kBlock, b);
  }
  Bytes Memory(uint32_t address, uint16_t length) const { return watch_->Read(address, length); }
  static Bytes BlockOf(const MemoryBlockReader& reader) {
    return Bytes(reader.block(), reader.block() + reader.blockLength());
  }
  // Reads the whole memory as a download does, up to `blockLength` bytes at a
  // time, until a read stops; every block read is the memory at its address.
  // The address reached.
  uint32_t ReadUntilStop(MemoryBlockReader& reader, uint16_t blockLength) const {
    const uint32_t end = kBase + static_cast<uint32_t>(watch_->memory.size());
    uint32_t address = kBase;
    while (address < end) {
      const uint16_t asking = static_cast<uint16_t>(std::min<uint32_t>(blockLength, end - address));
      if (reader.Read(address, asking, 0) != BlockRead::kBlock) break;
      EXPECT_EQ(BlockOf(reader), Memory(address, reader.blockLength())) << address;
      address += reader.blockLength();
    }
    return address;
  }

  test::RecordingUi ui_;
  VirtualClock clock_;
  std::shared_ptr<test::BlockWatchState> watch_ = std::make_shared<test::BlockWatchState>();
};

TEST_F(BlockReaderTest, LateAnswerOfTheFirstOfFiveRetriedBlocksIsStillKnownAtTheSixth) {
  // Blocks 1 to 5 each go unanswered once and come on the retry. The answer
  // to block 1's first request is held back until block 6 is asked for: it
  // has block 6's length, so only the remembered twin tells it apart.
  FillDistinctBlocks(6);
  using test::BlockFate;
  watch_->fates = {BlockFate{.delayMs = 1, .afterRequest = 11}};
  for (int block = 1; block <= 5; ++block) {
    if (block > 1) watch_->fates.push_back(BlockFate{.answered = false});
    watch_->fates.push_back(BlockFate{});  // the retry
  }
  MemoryBlockReader reader(4, kWaitPolls);
  for (uint32_t block = 0; block < 6; ++block) {
    SCOPED_TRACE(block + 1);
    const uint32_t address = kBase + block * kBlock;
    ASSERT_EQ(reader.Read(address, kBlock, 0), BlockRead::kBlock);
    EXPECT_EQ(BlockOf(reader), Memory(address, reader.blockLength()));
  }
  ASSERT_EQ(watch_->requests.size(), 12u);  // 10 for blocks 1-5; block 6, then a telling length
  EXPECT_EQ(watch_->requests[10], (std::pair<uint32_t, uint16_t>{kBase + 5 * kBlock, kBlock}));
  EXPECT_EQ(reader.timeouts(), 5);
  EXPECT_GE(reader.twinsDropped(), 1u);
}

TEST_F(BlockReaderTest, ACopyThatComesAfterTheNextBlockIsStillKnown) {
  // Block 1 is answered twice, the copy 250 ms after: block 2 is accepted
  // before it, and block 3 is slow, so block 1's copy arrives in block 3's
  // wait with block 3's length. Only the twin kept for twice the wait, not
  // just until the next block, tells them apart.
  FillDistinctBlocks(3);
  using test::BlockFate;
  watch_->fates = {BlockFate{.copies = 2, .copyAfterMs = 250}, BlockFate{},
                   BlockFate{.delayMs = 200}};
  MemoryBlockReader reader(4, kWaitPolls);
  for (uint32_t block = 0; block < 3; ++block) {
    SCOPED_TRACE(block + 1);
    const uint32_t address = kBase + block * kBlock;
    ASSERT_EQ(reader.Read(address, kBlock, 0), BlockRead::kBlock);
    EXPECT_EQ(BlockOf(reader), Memory(address, reader.blockLength()));
  }
  EXPECT_EQ(reader.twinsDropped(), 1u);
  EXPECT_EQ(reader.timeouts(), 0);
}

TEST_F(BlockReaderTest, ABlockThatCannotBeToldFromATwinIsLeftUnreadNotReadWrong) {
  // Two blocks of one byte, then four that start alike; found by fuzzing.
  // Block 1's first answer is held back for 8 requests, and answers come
  // twice. With blocks of two records there is soon no length left to tell
  // a twin by: such an answer must not use the twin up, or the held-back
  // answer is later taken for a block.
  watch_->memory.assign(128, 0x11);
  for (int block = 0; block < 4; ++block) {
    watch_->memory.insert(watch_->memory.end(), 32, 0x92);
    watch_->memory.insert(watch_->memory.end(), 32, 0x93);
  }
  using test::BlockFate;
  watch_->fates = {
      BlockFate{.delayMs = 27, .afterRequest = 9}, BlockFate{.copies = 2, .copyAfterMs = 126},
      BlockFate{.copies = 2, .copyAfterMs = 126}, BlockFate{.delayMs = 1, .afterRequest = 5}};
  MemoryBlockReader reader(4, 100);
  EXPECT_GE(ReadUntilStop(reader, 64), kBase + 96);
}

TEST_F(BlockReaderTest, ACopyReadAfterOtherAnswersIsStillKnown) {
  // Blocks of one record, so no telling length exists; found by fuzzing.
  // Block 4's copy waits on the line behind block 2's late answers, and
  // each answer costs the reader a first poll: it is read more than 300 ms
  // after block 4 was taken, still within twice the wait.
  for (const uint8_t fill : {0xFE, 0x64, 0x74, 0x96, 0x64, 0x64})
    watch_->memory.insert(watch_->memory.end(), 32, fill);
  using test::BlockFate;
  const BlockFate twice{.copies = 2, .copyAfterMs = 112};
  watch_->fates = {BlockFate{.delayMs = 16, .afterRequest = 6},
                   BlockFate{.delayMs = 20},
                   BlockFate{.delayMs = 472},
                   BlockFate{.delayMs = 472},
                   twice,
                   twice,
                   twice,
                   BlockFate{.copies = 2, .copyAfterMs = 4}};
  MemoryBlockReader reader(4, 100);
  // Without a telling length a block may go unread; one that is read is
  // the memory at its address.
  EXPECT_GE(ReadUntilStop(reader, 32), kBase + 4 * 32);
}

TEST_F(BlockReaderTest, ACopyIsCountedAgainstItsOwnTwinNotAHeldBackAnswers) {
  // Five equal blocks; found by fuzzing. Block 2 is asked three times: the
  // second answer is held back for 7 requests, the third comes twice. Its
  // copy arrives first and must pay the copy's twin, which is soon lost,
  // not the held-back answer's, which is then still known when it comes.
  std::vector<uint8_t> block(1024);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0xEE + i / 32);
  for (int b = 0; b < 5; ++b)
    watch_->memory.insert(watch_->memory.end(), block.begin(), block.end());
  using test::BlockFate;
  watch_->fates = {BlockFate{.delayMs = 32, .afterRequest = 6},
                   BlockFate{.copies = 2, .copyAfterMs = 145},
                   BlockFate{.delayMs = 504},
                   BlockFate{.afterRequest = 11},
                   BlockFate{.copies = 2, .copyAfterMs = 130},
                   BlockFate{.delayMs = 510},
                   BlockFate{.delayMs = 5, .afterRequest = 11}};
  MemoryBlockReader reader(4, 100);
  EXPECT_EQ(ReadUntilStop(reader, 1024), kBase + watch_->memory.size());
}

TEST_F(BlockReaderTest, SixtyFourAnswersThatAreNotItsOwnStopTheBlock) {
  // Two blocks with the same bytes. The second is answered again and again
  // with those bytes: each answer may be block 1's twin, so each makes the
  // reader ask with a length that tells, and the 64th ends the block.
  watch_->memory.assign(2 * 8192, 0x5A);
  using test::BlockFate;
  watch_->fates = {BlockFate{}, BlockFate{.copies = 100, .copyAfterMs = 200}};
  for (int i = 0; i < 100; ++i) watch_->fates.push_back(BlockFate{.answered = false});
  // A copy comes every 200 ms: a wait of 10 s keeps block 1's own copy
  // expected for all 64 (a copy is expected for twice the wait).
  MemoryBlockReader reader(4, 10000);
  ASSERT_EQ(reader.Read(kBase, 8192, 0), BlockRead::kBlock);
  EXPECT_EQ(reader.Read(kBase + 8192, 8192, 8192), BlockRead::kWrongLength);
  EXPECT_EQ(reader.stopReason(), "Block at 00012000h: 64 answers that were not its own!");
  // The first request of each block, then one telling length for each of
  // the 63 answers before the stop.
  EXPECT_EQ(watch_->requests.size(), 2u + 63u);
}

}  // namespace
}  // namespace zq37
