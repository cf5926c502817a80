// The watch's line: what it was asked, when each answer byte is due, and the
// faults it can be told to show.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/request_framer.h"
#include "tests/sim/sim_test_util.h"

namespace zq37::sim::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The acknowledgement frame, id 2, that answers every sync.
const Bytes kAck = {0xA0, 0xA2, 0x01, 0x00, 0x02, 0x02, 0x00, 0xB0, 0xB3};

// With rate and latency both zero, every answer byte is due at the moment of the request, as the
// self-test test below relies on when it reads at time 0.
WatchConfig Instant() {
  WatchConfig c;
  c.bytesPerSecond = 0;
  c.answerLatencyUs = 0;
  return c;
}

TEST(WatchModelRequests, KeepsEveryFrameAsWrittenInPieces) {
  WatchModel watch(Instant());
  const Bytes noise = {0x00, 0xA0, 0x13, 0xB0};
  const Bytes frame = ReadMemory(0x12345, 8192);
  const Bytes sync = Request(1);
  // Noise before a frame must be skipped. The three later writes of 5, 6 and 4 bytes make up the
  // whole 15-byte read request.
  watch.HostWrite(noise.data(), noise.size(), 0);
  // Head, payload and tail come as separate writes, as the host sends them.
  watch.HostWrite(frame.data(), 5, 10);
  watch.HostWrite(frame.data() + 5, 6, 20);
  watch.HostWrite(frame.data() + 11, 4, 30);
  watch.HostWrite(sync.data(), sync.size(), 40);
  ASSERT_EQ(watch.Requests().size(), 2u);
  EXPECT_EQ(watch.Requests()[0], frame);
  EXPECT_EQ(watch.Requests()[1], sync);
}

TEST(WatchModelRequests, ARequestThatCannotCompleteDoesNotBlockTheNextOne) {
  struct Case {
    const char* name;
    Bytes head;
    uint64_t syncAtUs;
  };
  // The first case's length field is beyond any request. The second case announces a long track
  // write (id 1Dh) but sends only three payload bytes. In both cases, the framer must drop the
  // partial frame so that the later sync is framed and acknowledged.
  const Case cases[] = {
      // Longer than any request: not a request at all.
      {"huge length", {0xA0, 0xA2, 0xFC, 0x7F}, 10},
      // A track write cut short, then a pause longer than the watch waits.
      {"bytes stop coming", {0xA0, 0xA2, 0xF7, 0x00, 0x1D, 0x00, 0x10}, kRequestGapUs + 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchModel watch(Instant());
    watch.HostWrite(c.head.data(), c.head.size(), 0);
    const Bytes sync = Request(1);
    watch.HostWrite(sync.data(), sync.size(), c.syncAtUs);
    ASSERT_FALSE(watch.Requests().empty());
    EXPECT_EQ(watch.Requests().back(), sync);
    EXPECT_EQ(ReadAll(watch, c.syncAtUs + 1000), kAck);
  }
}

TEST(WatchModelTiming, ByteKIsDueAtLatencyPlusKOverRate) {
  WatchConfig c;
  c.bytesPerSecond = 1000;  // one byte a millisecond
  c.answerLatencyUs = 2000;
  WatchModel watch(c);
  const Bytes sync = Request(1);
  EXPECT_EQ(watch.NextByteTimeUs(), std::nullopt);
  watch.HostWrite(sync.data(), sync.size(), 100);
  Bytes got;
  for (uint64_t k = 0; k < kAck.size(); ++k) {
    // Example: byte 8 of the ack is due at 100 + 2000 + 8 × 1000 = 10100 µs, and a read at 10099
    // µs must return nothing.
    const uint64_t due = 100 + 2000 + k * 1000;
    ASSERT_EQ(watch.NextByteTimeUs(), due) << "byte " << k;
    uint8_t b[16];
    EXPECT_EQ(watch.HostRead(b, sizeof b, due - 1), 0u) << "byte " << k << " came early";
    ASSERT_EQ(watch.HostRead(b, sizeof b, due), 1u) << "byte " << k;
    got.push_back(b[0]);
  }
  EXPECT_EQ(got, kAck);
  EXPECT_EQ(watch.NextByteTimeUs(), std::nullopt);
}

TEST(WatchModelTiming, AnswersShareTheLineOneAfterAnother) {
  WatchConfig c;
  c.bytesPerSecond = 1000;
  c.answerLatencyUs = 0;
  WatchModel watch(c);
  const Bytes two = [] {
    Bytes b = Request(1);
    const Bytes s = Request(1);
    b.insert(b.end(), s.begin(), s.end());
    return b;
  }();
  watch.HostWrite(two.data(), two.size(), 0);
  // The second ack starts when the first has gone out: 9 bytes at 1 ms each.
  EXPECT_EQ(ReadAll(watch, 8000).size(), 9u);
  EXPECT_EQ(watch.NextByteTimeUs(), 9000u);
  EXPECT_EQ(ReadAll(watch, 100000).size(), 18u - 9u);
}

TEST(WatchModelTiming, EraseEndsOnlyAfterTheEraseTime) {
  WatchConfig c = Instant();
  c.answerLatencyUs = 2000;
  c.eraseMs = 3000;
  WatchModel watch(c);
  const Bytes erase = Request(5, {11});
  watch.HostWrite(erase.data(), erase.size(), 0);
  EXPECT_EQ(ReadAll(watch, 2000), kAck);
  // The end frame comes 3 s after the acknowledgement has gone out at 2000 µs.
  EXPECT_EQ(watch.NextByteTimeUs(), 2000u + 3'000'000u);
  EXPECT_TRUE(ReadAll(watch, 2000 + 3'000'000 - 1).empty());
  const std::vector<WireFrame> end = ParseFrames(ReadAll(watch, 2000 + 3'000'000));
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].id, 139);
}

TEST(WatchModelTiming, SelfTestResultFollowsAfterTheTestTime) {
  WatchConfig c = Instant();
  c.selfTestMs = 4000;
  WatchModel watch(c);
  const Bytes test = Request(19, {0x3B, 0, 0, 0});
  watch.HostWrite(test.data(), test.size(), 0);
  // The acknowledgement is due at once; the result frame, id 147, comes only when the 4 s test
  // time is over.
  EXPECT_EQ(ReadAll(watch, 0), kAck);
  EXPECT_TRUE(ReadAll(watch, 3'999'999).empty());
  EXPECT_EQ(ParseFrames(ReadAll(watch, 4'000'000)).at(0).id, 147);
}

// Three syncs at once, read in one go: the faults counted against them.
std::vector<WireFrame> ThreeSyncs(WatchModel& watch, Bytes* raw = nullptr) {
  Bytes three;
  for (int i = 0; i < 3; ++i) {
    const Bytes s = Request(1);
    three.insert(three.end(), s.begin(), s.end());
  }
  // All three syncs go out in one write, and a single read at 1 s collects every answer, since the
  // watch is instant.
  watch.HostWrite(three.data(), three.size(), 0);
  const Bytes bytes = ReadAll(watch, 1'000'000);
  if (raw) *raw = bytes;
  return ParseFrames(bytes);
}

TEST(WatchModelFaults, DropAnswerLosesOnlyThatAnswer) {
  WatchConfig c = Instant();
  // Faults count answers from 1, so this drops the second of the three acks, and the raw line
  // holds only two acks back to back.
  c.faults.dropAnswer = 2;
  WatchModel watch(c);
  Bytes raw;
  ThreeSyncs(watch, &raw);
  Bytes twoAcks = kAck;
  twoAcks.insert(twoAcks.end(), kAck.begin(), kAck.end());
  EXPECT_EQ(raw, twoAcks);
}

TEST(WatchModelFaults, CorruptChecksumSpoilsOnlyThatAnswer) {
  WatchConfig c = Instant();
  c.faults.corruptChecksum = 1;
  WatchModel watch(c);
  const std::vector<WireFrame> frames = ThreeSyncs(watch);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_FALSE(frames[0].checksumOk);
  EXPECT_TRUE(frames[1].checksumOk);
  EXPECT_TRUE(frames[2].checksumOk);
}

// The second answer is one byte short. Its checksum still matches its shortened payload, and that
// payload equals the start of the first answer.
TEST(WatchModelFaults, WrongLengthGivesAWellFormedFrameOfAnotherLength) {
  WatchConfig c = Instant();
  c.faults.wrongLength = 2;
  WatchModel watch(c);
  const Bytes reads = [] {
    Bytes b = ReadMemory(0x10000, 64);
    const Bytes again = ReadMemory(0x10000, 64);
    b.insert(b.end(), again.begin(), again.end());
    return b;
  }();
  watch.HostWrite(reads.data(), reads.size(), 0);
  const std::vector<WireFrame> frames = ParseFrames(ReadAll(watch, 1'000'000));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].payload.size(), 64u);
  EXPECT_EQ(frames[1].payload.size(), 63u);
  EXPECT_TRUE(frames[1].checksumOk);
  EXPECT_TRUE(std::equal(frames[1].payload.begin(), frames[1].payload.end(),
                         frames[0].payload.begin()));
}

TEST(WatchModelFaults, NoiseComesBeforeEveryAnswerAndNeverStartsAFrame) {
  WatchConfig c = Instant();
  c.faults.noiseBytes = 300;
  WatchModel watch(c);
  Bytes raw;
  ThreeSyncs(watch, &raw);
  // Each answer is preceded by 300 noise bytes, so the line carries 3 × 309 bytes. No noise byte
  // may be A0h, the first byte of a frame.
  ASSERT_EQ(raw.size(), 3u * (300u + kAck.size()));
  for (int a = 0; a < 3; ++a) {
    const auto noise = raw.begin() + a * (300 + 9);
    EXPECT_EQ(std::count(noise, noise + 300, 0xA0), 0) << "answer " << a;
    EXPECT_EQ(Bytes(noise + 300, noise + 309), kAck) << "answer " << a;
  }
}

TEST(WatchModelFaults, StallKeepsListeningButAnswersNothing) {
  WatchConfig c = Instant();
  c.faults.stallAfter = 1;
  WatchModel watch(c);
  // Only the first of the three syncs is answered, and nothing is left due on the line.
  EXPECT_EQ(ThreeSyncs(watch).size(), 1u);
  EXPECT_EQ(watch.NextByteTimeUs(), std::nullopt);
  const Bytes sync = Request(1);
  EXPECT_TRUE(Ask(watch, sync, 2'000'000).empty());
  // The watch still records requests while stalled: three syncs plus one more make 4.
  EXPECT_EQ(watch.Requests().size(), 4u);
  EXPECT_FALSE(watch.Vanished());
}

TEST(WatchModelFaults, VanishAfterTheAnswerHasGoneOut) {
  WatchConfig c = Instant();
  c.faults.vanishAfter = 2;
  WatchModel watch(c);
  const Bytes sync = Request(1);
  EXPECT_EQ(Ask(watch, sync).size(), 1u);
  EXPECT_FALSE(watch.Vanished());
  // The watch vanishes only once the second answer has been sent. The third request is never
  // recorded, so the count stays at 2.
  EXPECT_EQ(Ask(watch, sync, 1'000'000).size(), 1u);
  EXPECT_TRUE(watch.Vanished());
  EXPECT_TRUE(Ask(watch, sync, 2'000'000).empty());
  EXPECT_EQ(watch.Requests().size(), 2u) << "nothing reaches an unplugged watch";
  EXPECT_EQ(watch.NextByteTimeUs(), std::nullopt);
}

TEST(WatchModelFaults, UnpluggedHalfwayThroughAnAnswer) {
  WatchConfig c = Instant();
  c.faults.unplugMidAnswer = 2;
  WatchModel watch(c);
  const Bytes sync = Request(1);
  watch.HostWrite(sync.data(), sync.size(), 0);
  EXPECT_EQ(ReadAll(watch, 1000), kAck);
  watch.HostWrite(sync.data(), sync.size(), 2000);
  // The second answer stops after its first 4 bytes, and the watch counts as vanished.
  EXPECT_EQ(ReadAll(watch, 1'000'000), Bytes(kAck.begin(), kAck.begin() + 4));
  EXPECT_TRUE(watch.Vanished());
  EXPECT_EQ(watch.NextByteTimeUs(), std::nullopt);
}

}  // namespace
}  // namespace zq37::sim::test
