// The simulated watch under any bytes a host could write, in pieces and at
// any times. Whatever it is asked, everything it sends must be whole frames
// with right checksums, and it must go on answering: a sync request written
// after the fuzzer's bytes (and a pause) is always acknowledged.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "link/frame.h"
#include "link/message_ids.h"
#include "sim/request_framer.h"
#include "sim/watch_model.h"

namespace zq37::fuzz {
namespace {

// Cuts the watch's output into frames; false when a byte lies outside one or
// a checksum is wrong. Counts the acknowledgements.
bool WholeFrames(const std::vector<uint8_t>& out, int& acks) {
  size_t i = 0;
  while (i < out.size()) {
    if (out.size() - i < kFrameOverhead || out[i] != kFrameStart1 || out[i + 1] != kFrameStart2)
      return false;
    const size_t length = out[i + 2] | (out[i + 3] << 8);
    const size_t total = length + 8;
    if (length == 0 || out.size() - i < total) return false;
    const uint16_t sum = FrameChecksum(out.data() + i + 4, static_cast<uint16_t>(length));
    if (out[i + 4 + length] != (sum & 0xFF) || out[i + 5 + length] != (sum >> 8)) return false;
    if (out[i + total - 2] != kFrameEnd1 || out[i + total - 1] != kFrameEnd2) return false;
    if (length == 1 && out[i + 4] == 2) ++acks;
    i += total;
  }
  return true;
}

std::vector<uint8_t> ReadUntil(sim::WatchModel& watch, uint64_t untilUs) {
  std::vector<uint8_t> out;
  uint8_t buffer[4096];
  for (size_t n; (n = watch.HostRead(buffer, sizeof buffer, untilUs)) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  return out;
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  sim::WatchConfig config;
  const uint8_t shape = in.Byte();
  if (shape & 1) config.firmwareVersion = "V2.0G15";
  config.wrappedLog = (shape & 2) != 0;
  config.bytesPerSecond = (shape & 4) ? 0 : 46080;
  config.logPoints = in.Byte();
  config.eraseMs = 30;
  config.selfTestMs = 40;
  config.gpsWarmupMs = 50;
  sim::WatchModel watch(config);

  // Pieces of up to 255 bytes, each written some milliseconds after the last;
  // the watch's answers are read in between.
  uint64_t now = 0;
  std::vector<uint8_t> out;
  while (!in.Empty()) {
    const uint8_t gap = in.Byte();
    const std::vector<uint8_t> piece = in.Bytes(in.Byte());
    now += uint64_t{gap} * 1000;
    watch.HostWrite(piece.data(), piece.size(), now);
    const std::vector<uint8_t> got = ReadUntil(watch, now);
    out.insert(out.end(), got.begin(), got.end());
  }
  // Long enough for any answer the watch can owe, then a sync of its own.
  now += 60'000'000;
  std::vector<uint8_t> got = ReadUntil(watch, now);
  out.insert(out.end(), got.begin(), got.end());
  int acksBefore = 0;
  Check(WholeFrames(out, acksBefore), "the watch sent bytes that are not whole frames");
  const uint8_t sync[] = {kFrameStart1, kFrameStart2, 1, 0, 1, 1, 0, kFrameEnd1, kFrameEnd2};
  watch.HostWrite(sync, sizeof sync, now);
  got = ReadUntil(watch, now + 60'000'000);
  int acks = 0;
  Check(WholeFrames(got, acks), "the answer to the sync is not whole frames");
  // Switched off, the watch rightly hears nothing more.
  bool poweredOff = false;
  for (const std::vector<uint8_t>& r : watch.Requests())
    poweredOff = poweredOff || (r[4] == kMsgPowerOff && sim::FrameChecksumOk(r));
  Check(acks >= 1 || poweredOff, "the watch stopped answering");
  return 0;
}
