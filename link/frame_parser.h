// The receive state machine: one byte at a time, on static buffers.
//
//   state 0 hunt for A0 -> 1 expect A2 -> 2 length lo -> 3 length hi
//         -> 4 body (id + payload) -> 5 checksum lo -> 6 checksum hi
//         -> 7 skip to B0 -> 8 expect B3: frame complete
//
// A byte that sends the machine back to state 0 is not looked at again as a
// possible A0, so A0 A0 A2 ... loses that frame. Nothing resets the machine
// between requests: a frame cut short by a time-out is continued by the next
// bytes, fails its checksum and is lost.
#pragma once

#include <cstdint>

namespace zq37 {

inline constexpr uint32_t kRxFrameSize = 32768;

// The last frame received or being received: A0 A2 at 0..1, the length bytes
// as received at 2..3, the id at 4, the payload from 5.
extern uint8_t RxFrame[kRxFrameSize];
inline constexpr uint32_t kRxPayloadOffset = 5;

struct FrameParserState {
  uint8_t rxState = 0;
  uint16_t rxRemaining = 0;  // body bytes still expected
  uint16_t rxCount = 0;      // body bytes stored so far
  uint16_t rxChecksum = 0;   // running sum of the body bytes
};
extern FrameParserState frameParser;

// Framing counters, 16 bits, wrapping; shown in the download summaries.
struct LinkStatsRecord {
  uint16_t Ea0 = 0;   // a byte other than A2 followed A0
  uint16_t Ecks = 0;  // a checksum byte did not match
  uint16_t Elen = 0;  // a frame announced length 0
  uint16_t Egap = 0;  // a frame in progress was dropped because received bytes were lost
};
extern LinkStatsRecord LinkStats;

// Frames completed during the current response wait, whatever their id.
extern uint32_t framesSeen;

// Runs count bytes through the parser; non-zero as soon as one completes a
// frame (the bytes after it in the same call are not looked at).
int FeedParser(const uint8_t* bytes, uint8_t count);

// Received bytes were lost in front of the next one: forget the frame in
// progress so that it can never be completed with bytes that do not belong to
// it, and hunt for the next start.
void AbandonFrameAfterGap();

// Drops the frame in progress without counting it anywhere: a new request
// is going out, and nothing before it can be its answer.
void HuntForNextFrame();

// Zeroes the counters and the parser's checksum and remaining count (not its
// state or stored count), before a download.
void ResetLinkStats();

// A fresh parser, counters and frame buffer, as at program start.
void ResetFrameParser();

}  // namespace zq37
