// Writes the seed inputs of every fuzz target into DIR/<target>/: frames and
// answers of the simulated watch, the requests of a host, and logs from the
// simulated sailing session, in the shapes each target reads.
//
//   fuzz_seeds DIR
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/message_ids.h"
#include "logdata/sbp_header.h"
#include "sim/sailing_session.h"
#include "sim/track_image.h"
#include "sim/watch_device.h"
#include "sim/watch_model.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes Frame(uint8_t id, const Bytes& payload) {
  Bytes out(payload.size() + zq37::kFrameOverhead);
  zq37::BuildFrame(id, payload.data(), static_cast<uint16_t>(payload.size()), out.data(), false);
  return out;
}

Bytes Cat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Requests a host sends, with the payloads the programs use.
std::vector<std::pair<std::string, Bytes>> HostRequests() {
  using namespace zq37;
  return {
      {"sync", Frame(kMsgSync, {})},
      {"pc_link", Frame(kMsgEnterPcLink, {})},
      {"firmware", Frame(kMsgDeviceInfo, {kInfoFirmwareVersion})},
      {"status", Frame(kMsgDeviceInfo, {kInfoLoggerStatus})},
      {"settings", Frame(kMsgReadSettings, {})},
      {"write_settings", Frame(kMsgWriteSettings, {0, 2, 1, 0x12, 0, 10, 0})},
      {"log_area", Frame(kMsgLogAreaInfo, {})},
      {"read_memory", Frame(kMsgReadMemory, {0x00, 0x00, 0x01, 0x00, 0x00, 0x01})},
      {"top_speeds", Frame(kMsgReadTopSpeeds, {})},
      {"poi", Frame(kMsgReadPoi, {1})},
      {"self_test", Frame(kMsgSelfTest, {0xFF, 0x03, 0, 0})},
      {"versions", Frame(kMsgVersions, {})},
      {"user_name", Frame(kMsgDeviceInfo, {kInfoSetUserName, 'a', 'n', 'n', 0})},
      {"sbp_header", Frame(kMsgSbpHeader, {})},
      {"erase", Frame(kMsgDeviceInfo, {kInfoQuickErase})},
  };
}

// The watch's answer payloads to a request, as the simulated watch gives them.
std::vector<zq37::sim::Reply> Answers(const Bytes& request) {
  zq37::sim::WatchConfig config = zq37::sim::DemoWatchConfig();
  config.logPoints = 40;
  zq37::sim::WatchDevice device(config);
  return device.Handle(request[4], request.data() + 5, request.size() - zq37::kFrameOverhead, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  const auto requests = HostRequests();

  // The receive path: every answer as the watch frames it, one and several
  // in a row, behind three steering bytes (ring, chunk size, spacing); the
  // parser alone takes them behind one (the size of its calls).
  Bytes all = {60, 15, 1};
  for (const auto& [name, request] : requests) {
    Bytes wire = {50, 127, 1};
    for (const zq37::sim::Reply& r : Answers(request)) {
      const Bytes f = Frame(r.id, r.payload);
      wire.insert(wire.end(), f.begin(), f.end());
      all.insert(all.end(), f.begin(), f.end());
    }
    Write(root / "frame_ring", name, wire);
  }
  Write(root / "frame_ring", "all_answers_small_ring",
        Cat({{10, 3, 0}, Bytes(all.begin() + 3, all.end())}));
  Write(root / "frame_ring", "all_answers", all);
  Write(root / "frame_parser", "all_answers_by_byte",
        Cat({{0}, Bytes(all.begin() + 3, all.end())}));
  Write(root / "frame_parser", "all_answers_in_calls",
        Cat({{100}, Bytes(all.begin() + 3, all.end())}));

  // The log: a header and the sailing session, and the session alone.
  const Bytes session = zq37::sim::BuildSailingLog(37, 16);
  std::array<uint8_t, zq37::kSbpHeaderSize> header{};
  zq37::BuildSbpHeader({"kim", 12345, 1, "V1.52G"}, header);
  Write(root / "sbp_log", "with_header", Cat({Bytes(header.begin(), header.end()), session}));
  Write(root / "sbp_log", "records_only", session);

  // The track memory: each area of the simulated watch's three recorded
  // tracks and its empty fourth, taken whole (the first byte: no limit).
  const Bytes image = zq37::sim::BuildTrackImage(7);
  for (int t = 0; t < 4; ++t) {
    const auto area = image.begin() + t * 16384;
    Write(root / "track_image", "area" + std::to_string(t), Cat({{255}, Bytes(area, area + 16384)}));
  }

  // Settings values: plain, quoted and escaped ones, as they stand after "=".
  const fs::path values = root / "settings_value";
  const char* const valueSeeds[] = {"/dev/ttyACM0", "\"/tmp/watch,1\"", "/home/kim/logs\\t",
                                    "\"\\t/data\"", "@@maps\\x41 ; old", "a, b",
                                    "\"/dev/serial/by-id/usb-ZQ37, \\\"watch\\\"; port=1 \""};
  for (size_t i = 0; i < std::size(valueSeeds); ++i) {
    const std::string v = valueSeeds[i];
    Write(values, "value" + std::to_string(i), Bytes(v.begin(), v.end()));
  }

  // The answers: operation number, then (steer, length, payload) per answer.
  auto answer = [](uint8_t steer, const Bytes& payload) {
    return Cat({{steer, static_cast<uint8_t>(payload.size())}, payload});
  };
  auto payloadOf = [&](const std::string& name) {
    for (const auto& [n, request] : requests)
      if (n == name) return Answers(request).front().payload;
    return Bytes{};
  };
  const Bytes firmware = payloadOf("firmware"), status = payloadOf("status");
  const Bytes settings = payloadOf("settings"), area = payloadOf("log_area");
  const Bytes speeds = payloadOf("top_speeds"), poi = payloadOf("poi");
  const Bytes versions = payloadOf("versions");
  const fs::path answers = root / "watch_answers";
  Write(answers, "identity", Cat({{0}, answer(2, firmware), answer(2, status)}));
  Write(answers, "settings_short",
        Cat({{1}, answer(0, Bytes(settings.begin(), settings.begin() + 4))}));
  Write(answers, "settings_long", Cat({{2}, answer(0, settings)}));
  Write(answers, "log_area", Cat({{3}, answer(0, area)}));
  Write(answers, "top_speeds", Cat({{4}, answer(0, speeds)}));
  Write(answers, "pois",
        Cat({{5}, answer(0, poi), answer(0, poi), answer(0, poi), answer(0, poi)}));
  Write(answers, "self_test",
        Cat({{6},
             answer(1, {}),
             Cat({{0xF0, 147, 4}, {0xFF, 3, 0, 0}}),
             answer(0, {0xA7, 1}),
             answer(0, versions)}));
  Write(answers, "versions", Cat({{7}, answer(0, versions)}));

  // The watch: requests in pieces, (gap ms, length, bytes) each.
  const fs::path sim = root / "sim_requests";
  Bytes session_requests = {1, 40};
  for (const auto& [name, request] : requests) {
    Write(sim, name, Cat({{0, 40, 0, static_cast<uint8_t>(request.size())}, request}));
    const Bytes piece = Cat({{5, static_cast<uint8_t>(request.size())}, request});
    session_requests.insert(session_requests.end(), piece.begin(), piece.end());
  }
  Write(sim, "whole_session", session_requests);

  // The downloads: (tracks?, shape, points lo, hi), then (fate, delay) per
  // request: everything on time; the first block late by 820 ms; a block
  // answered twice; a dropped and a split answer; the track memory with a
  // late block.
  const fs::path download = root / "download";
  Write(download, "log_on_time", {0, 0, 0xDC, 0x05});
  Write(download, "log_first_block_late", {0, 0, 0xDC, 0x05, 0, 0, 2, 52});
  Write(download, "log_block_twice", {0, 1, 0xDC, 0x05, 0, 0, 0, 0, 4, 10});
  Write(download, "log_dropped_and_split", {0, 0, 0xFF, 0x03, 0, 0, 5, 0, 3, 60, 0, 0});
  Write(download, "tracks_late_block", {1, 0, 0, 0, 0, 0, 0, 0, 2, 30, 4, 0});

  // The speed analysis: (rate, knots, course), then legs, spikes and holes.
  const fs::path sessions = root / "speed_analysis";
  Write(sessions, "legs_at_5hz", {2, 20, 0, 0, 59, 25, 10, 1, 30, 18, 128, 2, 59, 30, 64});
  Write(sessions, "spike_and_hole",
        {0, 15, 0, 0, 59, 15, 0, 4, 60, 0, 5, 3, 1, 0, 59, 20, 200, 6, 3, 0, 7, 30, 0});

  // The memory-block reader: (block length, blocks, how each is filled),
  // then (fate, amount) per request: blocks that repeat one another, a late
  // answer, a copy after a pause, an answer held for a later request.
  const fs::path blocks = root / "memory_block";
  Write(blocks, "repeated_blocks_on_time", {7, 5, 1, 3, 0, 4, 6, 2, 2, 0, 0});
  Write(blocks, "repeated_blocks_late_and_twice",
        {7, 5, 1, 3, 0, 4, 6, 2, 2, 0, 0, 2, 200, 0, 0, 5, 41, 4, 3, 3, 0});

  // What GPSBabel gets: (records lo, hi), then (edit, index lo, hi, value):
  // a header over records 4096 and 4097; the clock back 64 s, second 60.
  const fs::path gpsbabel = root / "gpsbabel_input";
  Write(gpsbabel, "header_at_a_block_start", {0x68, 0x10, 0x84, 0x00, 0x10, 0});
  Write(gpsbabel, "clock_back_and_second_60", {0x58, 0x02, 0, 0x20, 0, 0xC0, 5, 10, 0, 0});

  // Keeping a partial file: (names taken, extra names...), then the writes.
  const fs::path partial = root / "keep_partial";
  Write(partial, "no_name_taken", {0, 0, 4, 1, 2, 3, 4, 5});
  Write(partial, "first_three_and_the_log_taken", {0x43, 2, 10, 50, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  Write(partial, "every_name_taken", {0x80, 0, 3, 7, 7, 7});

  // The library: (knots, legs), legs of (seconds, knots, course, hole), then
  // steps of (operation, which), then the damage.
  const fs::path library = root / "library";
  Write(library, "two_downloads_and_a_piece",
        {10, 3, 100, 20, 0, 0, 90, 25, 64, 1, 60, 18, 0, 5, 0, 127, 0, 255, 1, 1, 3, 0, 4, 1, 1,
         0, 30, 0, 200});
  Write(library, "a_copy_over_a_download",
        {12, 2, 80, 22, 0, 3, 80, 24, 0, 1, 4, 0, 100, 0, 255, 2, 0, 2, 1, 0, 50, 2, 0, 40, 9});
  return 0;
}
