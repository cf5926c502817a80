// The link in real time: the POSIX channel on the pseudo-terminal of a
// zq37-sim process, with the steady clock.
#include <gtest/gtest.h>

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"
#include "sim/sim_process.h"

namespace zq37 {
namespace {

// The simulator is a process of its own: on a busy machine it may answer
// long after a watch would. Wait for the answer itself, not for a time: the
// wait is repeated while nothing comes, and only a simulator silent for half
// a minute fails the test.
int AwaitOnBusyMachine(uint8_t want, uint16_t waitCount) {
  for (int tries = 0; tries < 15; ++tries) {
    if (AwaitResponse(activePort, want, waitCount) == 0) return 0;
  }
  return 1;
}

TEST(PtyLink, TalksToTheSimulatorThroughTheRealSerialCode) {
  UseDefaultPlatform();
  ResetFrameParser();
  sim::SimProcess simulator(ZQ37_SIM_PROGRAM, {"--user", "RIDER", "--points", "300"});
  ASSERT_FALSE(simulator.Path().empty());
  std::string why;
  activePort = OpenComPort(simulator.Path(), "460800,N,8,1", &comPortStorage, kRingCapacity,
                           kChunkCapacity, &why);
  ASSERT_NE(activePort, nullptr) << why;

  SendCommand(activePort, kMsgSync);
  EXPECT_EQ(AwaitOnBusyMachine(kMsgAck, 2000), 0);

  SendCommandByte(activePort, kMsgDeviceInfo, kInfoLoggerStatus);
  ASSERT_EQ(AwaitOnBusyMachine(ResponseId(kInfoLoggerStatus), 2000), 0);
  uint32_t points = 0;
  EXPECT_TRUE(PayloadReader().U32(0, points));
  EXPECT_EQ(points, 300u);
  EXPECT_EQ(PayloadReader().Text(12, 18), "RIDER");

  // A whole 8192-byte block fits the ring.
  const uint8_t request[6] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x20};  // 10000h, 8192 bytes
  SendFrame(activePort, kMsgReadMemory, request, sizeof request);
  ASSERT_EQ(AwaitOnBusyMachine(ResponseId(kMsgReadMemory), 2000), 0);
  EXPECT_EQ(PayloadReader().Size(), 8192u);
  EXPECT_EQ(LinkStats.Ecks + LinkStats.Ea0 + LinkStats.Elen + LinkStats.Egap, 0);

  CloseComPort(activePort);
  activePort = nullptr;
}

}  // namespace
}  // namespace zq37
