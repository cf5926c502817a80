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
  EXPECT_EQ(AwaitResponse(activePort, kMsgAck, 2500), 0);

  SendCommandByte(activePort, kMsgDeviceInfo, kInfoLoggerStatus);
  ASSERT_EQ(AwaitResponse(activePort, ResponseId(kInfoLoggerStatus), 2000), 0);
  uint32_t points = 0;
  EXPECT_TRUE(PayloadReader().U32(0, points));
  EXPECT_EQ(points, 300u);
  EXPECT_EQ(PayloadReader().Text(12, 18), "RIDER");

  // A whole 8192-byte block fits the first poll of the wait.
  const uint8_t request[6] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x20};  // 10000h, 8192 bytes
  SendFrame(activePort, kMsgReadMemory, request, sizeof request);
  ASSERT_EQ(AwaitResponse(activePort, ResponseId(kMsgReadMemory), 620), 0);
  EXPECT_EQ(PayloadReader().Size(), 8192u);
  EXPECT_EQ(LinkStats.Ecks + LinkStats.Ea0 + LinkStats.Elen + LinkStats.Egap, 0);

  CloseComPort(activePort);
  activePort = nullptr;
}

}  // namespace
}  // namespace zq37
