// The whole log download and the whole track memory download, against a
// watch that answers from its real memory but whose timing and line faults
// the fuzzer chooses, request by request: on time, late (after the wait has
// given up), in two halves with a pause, twice, never, with a bad checksum or
// with noise in front. Invariant: a download that reports success wrote
// exactly the watch's memory; one that fails says so.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/track_download.h"
#include "fuzz/fuzz_input.h"
#include "link/com_port.h"
#include "link/frame.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/platform.h"
#include "logdata/log_area.h"
#include "logdata/log_download.h"
#include "logdata/point_table.h"
#include "sim/request_framer.h"
#include "sim/watch_memory.h"
#include "tests/support/recording_ui.h"

namespace zq37::fuzz {
namespace {

using Bytes = std::vector<uint8_t>;

// What one request's answer goes through on its way.
struct Fate {
  uint8_t kind = 0;      // see TimedWatch::Answer
  uint32_t delayMs = 0;  // for late and split answers
};

struct TimedWatchState {
  sim::WatchMemory* memory = nullptr;
  std::vector<Fate> fates;  // one per request, in order; on time after the last
  size_t next = 0;
  std::multimap<uint64_t, uint8_t> line;  // due time in us -> byte, in order of insertion
  sim::RequestFramer framer;
  uint64_t lastDueUs = 0;
};

class TimedWatch final : public SerialChannel {
 public:
  TimedWatch(std::shared_ptr<TimedWatchState> state, VirtualClock& clock)
      : s_(std::move(state)), clock_(clock) {}

  int Read(uint8_t* buffer, size_t max) override {
    const uint64_t deadline = clock_.NowMicros() + 1000;
    size_t got = 0;
    while (got < max && !s_->line.empty() && s_->line.begin()->first <= deadline) {
      clock_.AdvanceTo(std::max(clock_.NowMicros(), s_->line.begin()->first));
      buffer[got++] = s_->line.begin()->second;
      s_->line.erase(s_->line.begin());
    }
    if (got < max) clock_.AdvanceTo(std::max(clock_.NowMicros(), deadline));
    return static_cast<int>(got);
  }

  int Write(const uint8_t* data, size_t n) override {
    for (const Bytes& frame : s_->framer.Feed(data, n, clock_.NowMicros())) {
      if (sim::FrameChecksumOk(frame)) Answer(frame);
    }
    return static_cast<int>(n);
  }

  void PurgeReceive() override {
    while (!s_->line.empty() && s_->line.begin()->first <= clock_.NowMicros())
      s_->line.erase(s_->line.begin());
  }

 private:
  Bytes Payload(const Bytes& frame) {
    const uint8_t id = frame[4];
    Bytes p;
    auto put32 = [&p](uint32_t v) {
      for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    if (id == kMsgLogAreaInfo) {
      const sim::LogAreaInfo& area = s_->memory->Info();
      put32(area.addr);
      put32(area.size);
      put32(area.cycStart);
      put32(area.cycBlank);
    } else if (id == kMsgReadMemory && frame.size() >= 5 + 6 + 4) {
      const uint32_t address =
          frame[5] | frame[6] << 8 | frame[7] << 16 | uint32_t{frame[8]} << 24;
      const uint16_t length = static_cast<uint16_t>(frame[9] | frame[10] << 8);
      p.resize(length);
      s_->memory->Read(address, length, p.data());
    }
    return p;
  }

  void Queue(uint64_t atUs, const Bytes& bytes, size_t from, size_t to) {
    // The line sends one answer after the other, at 46080 bytes a second.
    uint64_t t = std::max(atUs, s_->lastDueUs);
    for (size_t i = from; i < to; ++i) {
      s_->line.emplace(t, bytes[i]);
      t += 22;
    }
    s_->lastDueUs = t;
  }

  void Answer(const Bytes& request) {
    const Fate fate = s_->next < s_->fates.size() ? s_->fates[s_->next] : Fate{};
    ++s_->next;
    const Bytes payload = Payload(request);
    const uint8_t id = ResponseId(request[4]);
    Bytes wire(payload.size() + kFrameOverhead);
    BuildFrame(id, payload.data(), static_cast<uint16_t>(payload.size()), wire.data(), false);
    const uint64_t now = clock_.NowMicros() + 2000;
    const uint64_t later = now + uint64_t{fate.delayMs} * 1000;
    switch (fate.kind % 8) {
      case 0:
      case 1:
        Queue(now, wire, 0, wire.size());
        break;
      case 2:  // late: the answer comes after its wait has given up
        Queue(later, wire, 0, wire.size());
        break;
      case 3:  // in two halves, the second late
        Queue(now, wire, 0, wire.size() / 2);
        Queue(later, wire, wire.size() / 2, wire.size());
        break;
      case 4:  // twice
        Queue(now, wire, 0, wire.size());
        Queue(later, wire, 0, wire.size());
        break;
      case 5:  // never
        break;
      case 6:  // a bad checksum
        wire[wire.size() - 4] ^= 0x01;
        Queue(now, wire, 0, wire.size());
        break;
      case 7: {  // noise in front (never A0h, which would start a frame)
        Bytes noisy(fate.delayMs % 40, 0x5F);
        noisy.insert(noisy.end(), wire.begin(), wire.end());
        Queue(now, noisy, 0, noisy.size());
        break;
      }
    }
  }

  std::shared_ptr<TimedWatchState> s_;
  VirtualClock& clock_;
};

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  const bool tracks = in.Byte() & 1;
  const uint8_t shape = in.Byte();
  // Small logs keep a run quick: up to 1024 records, four blocks.
  const uint32_t points = 1 + (in.Byte() | (in.Byte() << 8)) % 1024;
  sim::WatchMemory memory(sim::LogLayout{37, points, 0x10000, 0x400000, (shape & 1) != 0, {}});
  auto state = std::make_shared<TimedWatchState>();
  state->memory = &memory;
  while (!in.Empty()) {
    const uint8_t kind = in.Byte();
    // Delays from nothing to well past the longest wait of a block.
    state->fates.push_back(Fate{kind, uint32_t{in.Byte()} * 16});
  }

  test::RecordingUi ui;
  ui.answers.assign(4, true);
  VirtualClock clock;
  platform = Platform{&ui, &clock, [&](const std::string&, const std::string&, std::string*) {
                        return std::make_unique<TimedWatch>(state, clock);
                      }};
  ResetFrameParser();
  activePort = OpenComPort("FUZZ", "460800,N,8,1", &comPortStorage);
  LogAreaInfo = LogAreaInfoRecord{};
  pointTable = PointTable();

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zq37_fuzz_download_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (tracks ? "image.bin" : "log.sbp");
  std::filesystem::remove(file);
  bool succeeded = false;
  Bytes expected;
  if (tracks) {
    succeeded = DownloadTrackImage(file.string()).outcome == TrkDownloadOutcome::kDone;
    expected = memory.TrackImage();
  } else {
    const DownloadResult r =
        DownloadLog(DownloadRequest{file.string(), false, false, SbpIdentity{}});
    succeeded = r.outcome == DownloadOutcome::kDone;
    expected = memory.LoggedRecords();
  }
  if (succeeded) {
    Check(ReadFile(file) == expected, "a download reported success with other bytes");
  } else {
    Check(!ui.messages.empty(), "a download failed without a message");
  }

  activePort = nullptr;
  comPortStorage.channel.reset();
  ResetReceive(&comPortStorage);
  UseDefaultPlatform();
  std::filesystem::remove_all(folder);
  return 0;
}
