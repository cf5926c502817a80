// The simulated watch in real time on a pseudo-terminal, reached with plain
// POSIX calls as any serial program would.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sim/pty_server.h"
#include "tests/sim/sim_test_util.h"

namespace zq37::sim::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// The length field (01 00) counts the id byte. The checksum equals the sum of id and payload, here
// just the id 0x0001, sent low byte first.
const Bytes kSync = {0xA0, 0xA2, 0x01, 0x00, 0x01, 0x01, 0x00, 0xB0, 0xB3};
const Bytes kAck = {0xA0, 0xA2, 0x01, 0x00, 0x02, 0x02, 0x00, 0xB0, 0xB3};

// Reads until `want` bytes came, the line hung up, or two seconds passed.
Bytes ReadSome(int fd, size_t want, bool* hungUp = nullptr) {
  Bytes got;
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  // poll waits at most 50 ms at a time, so the two-second deadline is checked between waits even
  // when nothing arrives.
  while (got.size() < want && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    uint8_t buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A read of zero or an error means the other side closed the line, so it is reported as a
    // hang-up and ends the loop.
    if (n <= 0) {
      if (hungUp) *hungUp = true;
      break;
    }
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

std::string LinkPath() {
  // The process id keeps parallel runs of the test binary from sharing one link name.
  return "/tmp/zq37-sim-test-" + std::to_string(getpid());
}

TEST(PtyWatchServer, AnswersSyncThroughTheSlaveAndCleansUp) {
  WatchConfig config;
  PtyWatchServer server(config);
  const std::string link = LinkPath();
  // Start returns the pseudo-terminal's own path. The first exchange goes through the link and the
  // second through that path.
  const std::string path = server.Start(link);
  ASSERT_FALSE(path.empty()) << server.Error();
  ASSERT_TRUE(server.RunInBackground());

  const int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, kSync.data(), kSync.size()), static_cast<ssize_t>(kSync.size()));
  EXPECT_EQ(ReadSome(fd, kAck.size()), kAck);
  close(fd);

  // A second program on the same port is served as well.
  const int again = open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(again, 0);
  ASSERT_EQ(write(again, kSync.data(), kSync.size()), static_cast<ssize_t>(kSync.size()));
  EXPECT_EQ(ReadSome(again, kAck.size()), kAck);
  close(again);

  // Requests lists the frames the server received in order, across both openings of the port.
  EXPECT_EQ(server.Requests(), (std::vector<Bytes>{kSync, kSync}));
  server.Stop();
  struct stat st {};
  // lstat checks the link itself rather than what it points to, so a dangling link would still
  // count as left behind.
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link goes with the server";
}

TEST(PtyWatchServer, VanishingWatchHangsUpTheLine) {
  WatchConfig config;
  // The watch answers one request and then vanishes. The read below asks for one byte more than
  // the acknowledgement, so that it keeps reading until the hang-up shows.
  config.faults.vanishAfter = 1;
  PtyWatchServer server(config);
  const std::string path = server.Start();
  ASSERT_FALSE(path.empty()) << server.Error();
  ASSERT_TRUE(server.RunInBackground());

  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, kSync.data(), kSync.size()), static_cast<ssize_t>(kSync.size()));
  bool hungUp = false;
  EXPECT_EQ(ReadSome(fd, kAck.size() + 1, &hungUp), kAck);
  EXPECT_TRUE(hungUp);
  close(fd);
  EXPECT_TRUE(server.Vanished());
  server.Stop();
}

}  // namespace
}  // namespace zq37::sim::test
