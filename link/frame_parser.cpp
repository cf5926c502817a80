/*
 * Assembles received bytes into frames in RxFrame, one byte per StepParser call, keeping all
 * progress in frameParser so that a frame may span any number of FeedParser calls. A completed
 * frame is only reported, not copied: RxFrame keeps it until the next frame's length bytes
 * overwrite its start. Malformed input sends the machine back to hunting and bumps a LinkStats
 * counter. The reset functions differ in how much of this shared state they clear.
 */
#include "link/frame_parser.h"

#include <cstring>

#include "link/frame.h"
#include "link/platform.h"

namespace zq37 {

uint8_t RxFrame[kRxFrameSize];
FrameParserState frameParser;
LinkStatsRecord LinkStats;
uint32_t framesSeen = 0;

namespace {

enum ParserState : uint8_t {
  kHunting = 0,
  kAfterA0 = 1,
  kLengthLow = 2,
  kLengthHigh = 3,
  kBody = 4,
  kChecksumLow = 5,
  kChecksumHigh = 6,
  kTrailer1 = 7,
  kTrailer2 = 8,
};

// Steps the machine by one byte; true when the byte completed a frame.
bool StepParser(uint8_t byte) {
  FrameParserState& p = frameParser;
  switch (p.rxState) {
    case kHunting:
      if (byte == kFrameStart1) p.rxState = kAfterA0;
      return false;
    case kAfterA0:
      if (byte == kFrameStart2) {
        p.rxState = kLengthLow;
      } else {
        ++LinkStats.Ea0;
        p.rxState = kHunting;
      }
      return false;
    case kLengthLow:
      p.rxRemaining = byte;
      RxFrame[0] = kFrameStart1;
      RxFrame[1] = kFrameStart2;
      RxFrame[2] = byte;
      p.rxState = kLengthHigh;
      return false;
    case kLengthHigh:
      RxFrame[3] = byte;
      // The length is little-endian, so a low byte of 0x05 and a high byte of 0x01 give 5 + 256 =
      // 261 body bytes, the id included.
      p.rxRemaining = static_cast<uint16_t>(p.rxRemaining + byte * 256);
      if (p.rxRemaining == 0) {
        ++LinkStats.Elen;
        p.rxState = kHunting;
      } else {
        p.rxChecksum = 0;
        p.rxCount = 0;
        p.rxState = kBody;
      }
      return false;
    case kBody:
      // Tested before the store, so rxCount never reaches kMaxFrameBody and the write below lands
      // at index 4 + kMaxFrameBody - 1 at most.
      if (p.rxCount >= kMaxFrameBody) {
        // Longer than any frame the buffer can hold: abandoned, not counted.
        p.rxState = kHunting;
        return false;
      }
      if (platform.ui->GaugeTag() == 0) platform.ui->StepGauge();
      --p.rxRemaining;
      p.rxChecksum = static_cast<uint16_t>(p.rxChecksum + byte);
      RxFrame[4 + p.rxCount] = byte;
      ++p.rxCount;
      if (p.rxRemaining == 0) {
        // Masked only once the whole body is in, so both checksum bytes are compared against the
        // same masked value the sender computed.
        p.rxChecksum &= kChecksumMask;
        p.rxState = kChecksumLow;
      }
      return false;
    case kChecksumLow:
      if (byte == (p.rxChecksum & 0xFF)) {
        p.rxState = kChecksumHigh;
      } else {
        ++LinkStats.Ecks;
        p.rxState = kHunting;
      }
      return false;
    case kChecksumHigh:
      if (byte == (p.rxChecksum >> 8)) {
        p.rxState = kTrailer1;
      } else {
        ++LinkStats.Ecks;
        p.rxState = kHunting;
      }
      return false;
    case kTrailer1:
      // Bytes between the checksum and B0 are skipped.
      if (byte == kFrameEnd1) p.rxState = kTrailer2;
      return false;
    case kTrailer2:
      p.rxState = kHunting;
      // A byte other than B3 after B0 drops the frame without touching any counter.
      return byte == kFrameEnd2;
    default:
      p.rxState = kHunting;
      return false;
  }
}

}  // namespace

int FeedParser(const uint8_t* bytes, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) {
    if (StepParser(bytes[i])) return 1;
  }
  return 0;
}

void AbandonFrameAfterGap() {
  // Only a frame actually in progress is counted; a gap while hunting loses nothing.
  if (frameParser.rxState != kHunting) ++LinkStats.Egap;
  frameParser.rxState = kHunting;
}

void HuntForNextFrame() { frameParser.rxState = kHunting; }

void ResetLinkStats() {
  LinkStats = LinkStatsRecord{};
  frameParser.rxChecksum = 0;
  frameParser.rxRemaining = 0;
}

void ResetFrameParser() {
  frameParser = FrameParserState{};
  LinkStats = LinkStatsRecord{};
  framesSeen = 0;
  std::memset(RxFrame, 0, sizeof RxFrame);
}

}  // namespace zq37
