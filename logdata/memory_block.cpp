#include "logdata/memory_block.h"

#include <cstdio>

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/platform.h"

namespace zq37 {

namespace {

void SendBlockRequest(uint32_t address, uint16_t length) {
  const uint8_t payload[6] = {
      static_cast<uint8_t>(address),       static_cast<uint8_t>(address >> 8),
      static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 24),
      static_cast<uint8_t>(length),        static_cast<uint8_t>(length >> 8)};
  SendFrame(activePort, kMsgReadMemory, payload, sizeof payload);
}

}  // namespace

bool RequestMemoryBlock(uint32_t address, uint16_t length, int attempts, uint16_t waitCount,
                        uint32_t gaugePosition, uint8_t& timeouts) {
  Ui& ui = *platform.ui;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    SendBlockRequest(address, length);
    if (AwaitResponse(activePort, ResponseId(kMsgReadMemory), waitCount) == 0) return true;
    ui.AppendMemoLine("Timeout:No ack,retry.." + std::to_string(framesSeen));
    ++timeouts;
    ui.SetGaugePosition(gaugePosition);
    ResetReceive(activePort);
  }
  return false;
}

const uint8_t* MemoryBlockOfLength(uint16_t length) {
  const uint32_t lengthField = RxFrame[2] | (RxFrame[3] << 8);
  return lengthField == uint32_t{length} + 1 ? RxFrame + kRxPayloadOffset : nullptr;
}

std::string WrongLengthAnswers::CountAt(uint32_t address) {
  if (++count_ < kMaxWrongLengthAnswers) return {};
  char text[96];
  std::snprintf(text, sizeof text, "Block at %08xh answered with a wrong length %d times!",
                address, count_);
  return text;
}

}  // namespace zq37
