// How close block reads come to what the protocol allows.
//
// Every response wait first reads for 100 ms without parsing, so one
// 8192-byte block per request can never come faster than 8192 bytes per
// 100 ms: 81.92 KB/s is the ceiling. This reads log blocks (message 4) from
// zq37-sim over a pseudo-terminal through the real serial channel and
// AwaitResponse, and reports the rate, its share of the ceiling, how much of
// one core the process used while it waited, and what an empty 1-ms poll of a
// quiet line takes.
//
//   block_read_bench SIM_PROGRAM [BLOCKS]      (POSIX: starts zq37-sim itself)
//   block_read_bench.exe COMn [BLOCKS]         (Windows: zq37-sim behind a COM port)
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"
#ifndef _WIN32
#include "sim/sim_process.h"
#endif

namespace {

constexpr uint16_t kBlockSize = 8192;
constexpr uint16_t kBlockWaitCount = 620;
constexpr double kCeilingKBps = 81.92;

double CpuSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return ((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zq37;
  if (argc < 2) {
    std::fprintf(stderr, "usage: block_read_bench SIM_PROGRAM|COMn [BLOCKS]\n");
    return 2;
  }
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 100;
  const uint32_t points = static_cast<uint32_t>(blocks) * (kBlockSize / 32);
#ifdef _WIN32
  // The watch behind the port must hold at least `points` records.
  (void)points;
  const std::string port = argv[1];
#else
  sim::SimProcess sim(argv[1], {"--points", std::to_string(points)});
  if (sim.Path().empty()) {
    std::fprintf(stderr, "cannot start %s\n", argv[1]);
    return 1;
  }
  const std::string port = sim.Path();
#endif

  std::string why;
  activePort = OpenComPort(port, "460800,N,8,1", &comPortStorage, kRingCapacity,
                           kChunkCapacity, &why);
  if (activePort == nullptr) {
    std::fprintf(stderr, "cannot open %s: %s\n", port.c_str(), why.c_str());
    return 1;
  }

  SendCommand(activePort, kMsgLogAreaInfo);
  if (AwaitResponse(activePort, ResponseId(kMsgLogAreaInfo), 2000) != 0) {
    std::fprintf(stderr, "no answer to the log-area request\n");
    return 1;
  }
  uint32_t address = 0;
  PayloadReader().U32(8, address);  // cyc_start: the oldest logged byte

  int failures = 0;
  const double cpuStart = CpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  for (int i = 0; i < blocks; ++i) {
    const uint8_t request[6] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address >> 16),
                                static_cast<uint8_t>(address >> 24),
                                static_cast<uint8_t>(kBlockSize & 0xFF),
                                static_cast<uint8_t>(kBlockSize >> 8)};
    SendFrame(activePort, kMsgReadMemory, request, sizeof request);
    if (AwaitResponse(activePort, ResponseId(kMsgReadMemory), kBlockWaitCount) != 0 ||
        PayloadReader().Size() != kBlockSize) {
      ++failures;
      ResetReceive(activePort);
      continue;
    }
    address += kBlockSize;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpu = CpuSeconds() - cpuStart;

  // A quiet line: what one empty poll takes, and what waiting on it costs.
  constexpr int kEmptyPolls = 1000;
  const double idleCpuStart = CpuSeconds();
  const auto idleStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kEmptyPolls; ++i) PollPort(1);
  const double idleWall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - idleStart).count();
  const double idleCpu = CpuSeconds() - idleCpuStart;
  CloseComPort(activePort);
  activePort = nullptr;

  const double kbps = (blocks - failures) * kBlockSize / 1000.0 / wall;
  std::printf("blocks=%d failed=%d bytes=%d wall=%.3fs\n", blocks, failures,
              (blocks - failures) * kBlockSize, wall);
  std::printf("rate=%.2f KB/s  ceiling=%.2f KB/s  ratio=%.3f\n", kbps, kCeilingKBps,
              kbps / kCeilingKBps);
  std::printf("cpu=%.3fs  share of one core=%.1f%%\n", cpu, 100.0 * cpu / wall);
  std::printf("empty 1-ms poll: %.3f ms each, share of one core=%.1f%%\n",
              1000.0 * idleWall / kEmptyPolls, 100.0 * idleCpu / idleWall);
  std::printf("framing: Ecks=%d Ea0=%d Elen=%d Egap=%d\n", LinkStats.Ecks, LinkStats.Ea0,
              LinkStats.Elen, LinkStats.Egap);
  return failures == 0 ? 0 : 1;
}
