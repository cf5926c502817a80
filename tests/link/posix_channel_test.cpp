// The termios channel against a pseudo-terminal: the master plays the watch,
// the channel opens the slave the way it opens a real USB serial port.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/posix_serial_channel.h"

namespace zq37 {
namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(LineSettingsTest, ParsesTheSettingsText) {
  struct Row {
    const char* text;
    bool ok;
    LineSettings want;      // when ok
    const char* whyPart;    // when not ok
  };
  const Row rows[] = {
      {"460800,N,8,1", true, {460800, 'N', 8, 1}, ""},
      {"9600,e,7,2", true, {9600, 'E', 7, 2}, ""},
      {" 4800 , O , 5 , 1 ", true, {4800, 'O', 5, 1}, ""},
      {"", false, {}, "not speed,parity"},
      {"460800,N,8", false, {}, "not speed,parity"},
      {"460800,N,8,1,1", false, {}, "not speed,parity"},
      {"fast,N,8,1", false, {}, "no usable speed"},
      {"0,N,8,1", false, {}, "no usable speed"},
      {"-9600,N,8,1", false, {}, "no usable speed"},
      {"99999999999999999999,N,8,1", false, {}, "no usable speed"},
      {"460800,M,8,1", false, {}, "parity \"M\""},
      {"460800,NO,8,1", false, {}, "parity \"NO\""},
      {"460800,N,9,1", false, {}, "9 data bits"},
      {"460800,N,4,1", false, {}, "4 data bits"},
      {"460800,N,8,1.5", false, {}, "1.5 stop bits"},
      {"460800,N,8,0", false, {}, "0 stop bits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    LineSettings got{1, 'X', 0, 0};
    std::string why;
    ASSERT_EQ(ParseLineSettings(row.text, &got, &why), row.ok) << why;
    if (row.ok) {
      EXPECT_EQ(got.baud, row.want.baud);
      EXPECT_EQ(got.parity, row.want.parity);
      EXPECT_EQ(got.dataBits, row.want.dataBits);
      EXPECT_EQ(got.stopBits, row.want.stopBits);
    } else {
      EXPECT_NE(why.find(row.whyPart), std::string::npos) << why;
      EXPECT_EQ(got.baud, 1) << "a refused text must leave the settings alone";
    }
  }
}

// The watch's side of the line: a pty master, raw, non-blocking.
class PtyChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    path_ = ptsname(master_);
    termios t{};
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(master_, TCSANOW, &t), 0);
  }
  void TearDown() override { CloseMaster(); }

  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  std::unique_ptr<SerialChannel> Open(const std::string& settings = "460800,N,8,1") {
    std::string why;
    auto channel = OpenPosixSerialChannel(path_, settings, &why);
    EXPECT_TRUE(channel) << why;
    return channel;
  }

  void WatchSends(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the watch receives within timeoutMs, up to want bytes.
  std::string WatchReceives(size_t want, int timeoutMs = 1000) {
    std::string got;
    const auto start = Clock::now();
    while (got.size() < want && MsSince(start) < timeoutMs) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buf[256];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  // Reads through the channel until want bytes or a failed read or timeoutMs.
  static std::string ChannelReceives(SerialChannel& channel, size_t want, int timeoutMs = 1000) {
    std::string got;
    const auto start = Clock::now();
    while (got.size() < want && MsSince(start) < timeoutMs) {
      uint8_t buf[256];
      const int n = channel.Read(buf, std::min(sizeof buf, want - got.size()));
      if (n < 0) break;
      got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    }
    return got;
  }

  int master_ = -1;
  std::string path_;
};

TEST_F(PtyChannelTest, CarriesBytesBothWaysAndDropsWhatCameBeforeTheOpen) {
  WatchSends("stale");
  auto channel = Open();
  ASSERT_TRUE(channel);
  WatchSends(std::string("\xA0\xA2\x00\x0D\n\r\x11\x13", 8));
  EXPECT_EQ(ChannelReceives(*channel, 8), std::string("\xA0\xA2\x00\x0D\n\r\x11\x13", 8));

  const std::string request("\xA0\xA2\x00\x01\x84\x00\x84\xB0\xB3\n\x03", 11);
  EXPECT_EQ(channel->Write(reinterpret_cast<const uint8_t*>(request.data()), request.size()),
            static_cast<int>(request.size()));
  EXPECT_EQ(WatchReceives(request.size()), request);
}

TEST(LineTermiosTest, DescribesTheLine) {
  struct Row {
    LineSettings line;
    speed_t speed;
    tcflag_t size;
    bool parity, odd, twoStops;
  };
  const Row rows[] = {
      {{460800, 'N', 8, 1}, B460800, CS8, false, false, false},
      {{9600, 'O', 7, 2}, B9600, CS7, true, true, true},
      {{115200, 'E', 5, 1}, B115200, CS5, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line.baud);
    // Start from a cooked line with flow control, as a port may be left.
    termios t{};
    t.c_lflag = ICANON | ECHO | ISIG;
    t.c_iflag = IXON | IXOFF | ICRNL;
    t.c_cflag = CS8 | PARENB | PARODD | CSTOPB;
    std::string why;
    ASSERT_TRUE(MakeLineTermios(row.line, &t, &why)) << why;
    EXPECT_EQ(cfgetispeed(&t), row.speed);
    EXPECT_EQ(cfgetospeed(&t), row.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, row.size);
    EXPECT_EQ((t.c_cflag & PARENB) != 0, row.parity);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, row.odd);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.twoStops);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << "line must be raw";
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u) << "no flow control, no translation";
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), CREAD | CLOCAL);
    EXPECT_EQ(t.c_cc[VMIN], 1) << "an empty read must say EAGAIN, not end of file";
  }
  termios untouched{};
  std::string why;
  EXPECT_FALSE(MakeLineTermios({12345, 'N', 8, 1}, &untouched, &why));
  EXPECT_NE(why.find("no speed of 12345"), std::string::npos) << why;
}

TEST_F(PtyChannelTest, OpenSetsTheLine) {
  auto channel = Open("115200,N,8,2");
  ASSERT_TRUE(channel);
  // A pty master reports the slave's settings; a pty keeps its character
  // size and parity whatever is asked, so speed, stop bits and rawness show.
  termios t{};
  ASSERT_EQ(tcgetattr(master_, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B115200);
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

// How long reads take and what they cost is measured by the block-read
// benchmark; here only what they return.
TEST_F(PtyChannelTest, ReadReturnsPartialDataAndNothingWhenQuiet) {
  auto channel = Open();
  ASSERT_TRUE(channel);
  uint8_t buf[64];

  WatchSends("abc");
  ASSERT_EQ(ChannelReceives(*channel, 1), "a");  // the bytes have crossed the pty
  EXPECT_EQ(channel->Read(buf, sizeof buf), 2) << "a short read hands over what is there";
  // A quiet line is not a lost one.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(channel->Read(buf, sizeof buf), 0);
}

TEST_F(PtyChannelTest, ReadFailsOnceTheWatchIsGone) {
  auto channel = Open();
  ASSERT_TRUE(channel);
  CloseMaster();
  uint8_t buf[16];
  EXPECT_EQ(channel->Read(buf, sizeof buf), -1);
  EXPECT_EQ(channel->Read(buf, sizeof buf), -1);
  const uint8_t byte = 0x55;
  EXPECT_LT(channel->Write(&byte, 1), 1);
}

TEST_F(PtyChannelTest, WriteGivesUpWhenTheWatchStopsReading) {
  auto channel = Open();
  ASSERT_TRUE(channel);
  // The watch reads nothing: fill the line until the driver refuses.
  const std::vector<uint8_t> chunk(40, 0x5A);
  size_t queued = 0;
  int last = 0;
  while ((last = channel->Write(chunk.data(), chunk.size())) == 40) {
    queued += chunk.size();
    ASSERT_LT(queued, size_t{16} << 20) << "the pty never pushed back";
  }
  // Returns (a hang would end in the test's time-out) having written nothing.
  EXPECT_EQ(channel->Write(chunk.data(), chunk.size()), 0);
}

TEST_F(PtyChannelTest, OpenFailuresSayWhyAndWhatToDo) {
  auto holder = Open();
  ASSERT_TRUE(holder);
  struct Row {
    std::string path, settings, whyPart;
  };
  const Row rows[] = {
      {path_, "460800,N,8,1", "busy"},
      {"/dev/zq37-no-such-port", "460800,N,8,1", "No such device"},
      {"/dev/null", "460800,N,8,1", "not a serial port"},
      {path_, "12345,N,8,1", "no speed of 12345"},
      {path_, "460800;N;8;1", "not speed,parity"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path + " " + row.settings);
    std::string why;
    EXPECT_EQ(OpenPosixSerialChannel(row.path, row.settings, &why), nullptr);
    EXPECT_NE(why.find(row.whyPart), std::string::npos) << why;
  }
  // Closing the channel gives the port back.
  holder.reset();
  EXPECT_TRUE(Open());
}

}  // namespace
}  // namespace zq37
