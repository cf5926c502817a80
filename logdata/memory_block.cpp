#include "logdata/memory_block.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/platform.h"
#include "link/transfer_stop.h"

namespace zq37 {

namespace {

// Twins remembered at once; the oldest goes first. An answer later than this
// many retried blocks is not expected.
constexpr size_t kMaxTwins = 32;
// Records are 32 bytes: a shorter request keeps the block whole records.
constexpr uint16_t kLengthStep = 32;
// Answers taken in for one block before the reader gives up on it: each one
// either pays a twin or follows a request of ours, so this is never reached
// by a watch that answers each request at most twice.
constexpr int kMaxAnswersPerBlock = 64;

void SendBlockRequest(uint32_t address, uint16_t length) {
  const uint8_t payload[6] = {
      static_cast<uint8_t>(address),       static_cast<uint8_t>(address >> 8),
      static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 24),
      static_cast<uint8_t>(length),        static_cast<uint8_t>(length >> 8)};
  SendFrame(activePort, kMsgReadMemory, payload, sizeof payload);
}

std::string Printf(const char* format, uint32_t address, int count) {
  char text[112];
  std::snprintf(text, sizeof text, format, address, count);
  return text;
}

}  // namespace

MemoryBlockReader::MemoryBlockReader(int attempts, uint16_t waitCount)
    : attempts_(attempts), waitCount_(waitCount) {}

bool MemoryBlockReader::Lost(const Twin& twin, uint64_t now) const {
  // A copy is expected at least until the next block is accepted, and for
  // twice the wait.
  return twin.doubled && acceptedBlocks_ > twin.acceptedAt && now > twin.lostAfterUs;
}

void MemoryBlockReader::DropSpentTwins() {
  const uint64_t now = platform.clock->NowMicros();
  std::erase_if(twins_, [&](const Twin& twin) {
    return twin.count == 0 || Lost(twin, now);
  });
}

MemoryBlockReader::Twin* MemoryBlockReader::FindTwin(uint16_t length, const uint8_t* bytes) {
  // Of the twins the answer could be, it is counted against a doubled
  // answer's copy first, the soonest to be lost: the twins that stay
  // expected longer are left for the answers still to come.
  const uint64_t now = platform.clock->NowMicros();
  Twin* found = nullptr;
  for (Twin& twin : twins_) {
    if (Lost(twin, now)) continue;
    if (twin.length != length || twin.count == 0 ||
        std::memcmp(twin.bytes.data(), bytes, twin.bytes.size()) != 0) {
      continue;
    }
    if (found == nullptr ||
        (twin.doubled && (!found->doubled || twin.lostAfterUs < found->lostAfterUs))) {
      found = &twin;
    }
  }
  return found;
}

uint16_t MemoryBlockReader::UnusedLength(uint16_t asking) const {
  for (int length = asking - kLengthStep; length >= kLengthStep; length -= kLengthStep) {
    const bool taken = std::any_of(twins_.begin(), twins_.end(), [&](const Twin& twin) {
      return twin.count > 0 && twin.length == length;
    });
    if (!taken) return static_cast<uint16_t>(length);
  }
  return 0;
}

void MemoryBlockReader::AddTwin(uint16_t length, const uint8_t* bytes, uint16_t known,
                                bool doubled) {
  if (twins_.size() == kMaxTwins) twins_.erase(twins_.begin());
  // A copy of an answer comes within twice the wait (its first poll and its
  // empty polls), or is lost.
  const uint64_t waitMs = uint64_t{kFirstPollMs} + waitCount_;
  const uint64_t lostAfterUs = platform.clock->NowMicros() + 2 * waitMs * 1000;
  twins_.push_back(Twin{length, std::vector<uint8_t>(bytes, bytes + known), 1, doubled,
                        lostAfterUs, acceptedBlocks_});
}

void MemoryBlockReader::Accept(const std::vector<uint16_t>& asked, uint16_t length) {
  const uint8_t* payload = RxFrame + kRxPayloadOffset;
  ++acceptedBlocks_;
  accepted_.assign(payload, payload + length);
  block_ = accepted_.data();
  blockLength_ = length;
  wrongLengthsInARow_ = 0;
  DropSpentTwins();
  // Every request for this address but the one just answered may still be
  // answered; a longer one with this block's bytes at its start.
  bool answeredOne = false;
  for (const uint16_t asking : asked) {
    if (asking == length && !answeredOne) {
      answeredOne = true;
      continue;
    }
    AddTwin(asking, block_, std::min(asking, length), false);
  }
  AddTwin(length, block_, length, true);
}

BlockRead MemoryBlockReader::Read(uint32_t address, uint16_t length, uint32_t gaugePosition) {
  Ui& ui = *platform.ui;
  stopReason_.clear();
  DropSpentTwins();
  std::vector<uint16_t> asked;
  uint16_t asking = length;
  int timeoutsLeft = attempts_;
  int answersLeft = kMaxAnswersPerBlock;
  auto ask = [&] {
    SendBlockRequest(address, asking);
    asked.push_back(asking);
  };
  ask();
  for (;;) {
    if (AwaitResponse(activePort, ResponseId(kMsgReadMemory), waitCount_) != 0) {
      ui.AppendMemoLine("Timeout:No ack,retry.." + std::to_string(framesSeen));
      ++timeouts_;
      ui.SetGaugePosition(gaugePosition);
      ResetReceive(activePort);
      // No request goes out again to a watch that is gone, nor once a stop
      // was asked for: with no answer owed, the transfer can end here.
      if (--timeoutsLeft == 0 || WatchGone() || TransferStopRequested() != StopCause::kNone) {
        return BlockRead::kUnanswered;
      }
      ask();
      continue;
    }
    if (--answersLeft == 0) {
      stopReason_ =
          Printf("Block at %08xh: %d answers that were not its own!", address, kMaxAnswersPerBlock);
      return BlockRead::kWrongLength;
    }
    const uint32_t lengthField = RxFrame[2] | (RxFrame[3] << 8);
    const uint16_t answered = static_cast<uint16_t>(lengthField == 0 ? 0 : lengthField - 1);
    const uint8_t* bytes = RxFrame + kRxPayloadOffset;
    Twin* twin = FindTwin(answered, bytes);
    const bool askedHere = std::find(asked.begin(), asked.end(), answered) != asked.end();
    if (!askedHere && twin != nullptr) {
      // A late or doubled answer to an earlier block: drop it, wait on.
      --twin->count;
      ++twinsDropped_;
      continue;
    }
    if (!askedHere) {
      if (++wrongLengthsInARow_ >= kMaxWrongLengthAnswers) {
        stopReason_ = Printf("Block at %08xh answered with a wrong length %d times!", address,
                             wrongLengthsInARow_);
        return BlockRead::kWrongLength;
      }
      ask();
      continue;
    }
    if (twin != nullptr) {
      // The twin, or this block reading the same: ask in a way that tells.
      // The twin stays expected, since this may have been the block itself.
      ++twinsDropped_;
      if (const uint16_t other = UnusedLength(asking); other != 0) {
        asking = other;
        ask();
      } else {
        // No length is left to tell them by: drop it and let the time-out
        // ask for the block again. The twin stays expected, since this may
        // have been the block itself: a block that cannot be told from a
        // twin is not read, never read wrong.
      }
      continue;
    }
    Accept(asked, answered);
    return BlockRead::kBlock;
  }
}

}  // namespace zq37
