#include "link/com_port.h"

#include <algorithm>

#include "link/late_answers.h"
#include "link/platform.h"
#include "link/transfer_stop.h"

namespace zq37 {

ComPort comPortStorage;
ComPort* activePort = nullptr;

namespace {

// The driver's own buffer is given up to this long to settle after the purge
// before the handle goes away; a watch that is still sending otherwise leaves
// bytes for the next opener.
constexpr uint32_t kCloseSettleMs = 250;
// SleepPumping's slice: long enough to cost nothing, short enough that the
// window repaints while a step waits for the watch.
constexpr int32_t kPumpSliceMs = 200;

uint32_t RingCount(const ComPort& port) {
  return port.writeIndex >= port.readIndex
             ? port.writeIndex - port.readIndex
             : port.ringCapacity - port.readIndex + port.writeIndex;
}

}  // namespace

ComPort* OpenComPort(const std::string& portName, const std::string& settings,
                     ComPort* storage, uint32_t ringCapacity, uint32_t chunkCapacity,
                     std::string* why) {
  if (storage == nullptr) return nullptr;
  storage->channel.reset();
  storage->ringCapacity = std::clamp<uint32_t>(ringCapacity, 2, kRingCapacity);
  storage->chunkCapacity = std::clamp<uint32_t>(chunkCapacity, 1, kChunkCapacity);
  storage->writeIndex = storage->readIndex = 0;
  storage->overrun = false;
  storage->bytesLost = 0;
  storage->farSideGone = false;
  storage->goneSaid = false;
  ForgetOverdueAnswers();

  std::string reason;
  std::unique_ptr<SerialChannel> channel =
      platform.openChannel ? platform.openChannel(portName, settings, &reason) : nullptr;
  if (!channel) {
    if (why != nullptr) *why = reason;
    return nullptr;
  }
  storage->channel = std::move(channel);
  ResetReceive(storage);
  storage->readChunkSize = 16;
  return storage;
}

void CloseComPort(ComPort* port) {
  if (port == nullptr) return;
  if (port->channel) {
    port->channel->PurgeReceive();
    platform.clock->SleepMs(kCloseSettleMs);
    port->channel.reset();
  }
  ResetReceive(port);
}

bool WritePort(ComPort* port, const uint8_t* bytes, uint16_t count) {
  if (port == nullptr || !port->channel) return false;
  return port->channel->Write(bytes, count) == static_cast<int>(count);
}

void ResetReceive(ComPort* port) {
  if (port == nullptr) return;
  // Dropping the unread bytes drops the gap with them, but not the fact that
  // one happened: FetchByte still reports it so the parser forgets its frame.
  port->readIndex = port->writeIndex = 0;
}

int FetchByte(ComPort* port) {
  if (port->readIndex == port->writeIndex) {
    if (port->overrun) {
      port->overrun = false;
      return kRingGap;
    }
    return kRingEmpty;
  }
  const uint8_t byte = port->ring[port->readIndex];
  port->ring[port->readIndex] = 0;
  if (++port->readIndex == port->ringCapacity) port->readIndex = 0;
  return byte;
}

void PollOnce(uint32_t waitMicros) {
  ComPort* port = activePort;
  if (port == nullptr || !port->channel) return;
  const size_t want = std::min<uint32_t>(port->readChunkSize, port->chunkCapacity);
  const int got = waitMicros < 1000 ? port->channel->ReadWithin(port->chunk, want, waitMicros)
                                    : port->channel->Read(port->chunk, want);
  if (got < 0) {
    port->farSideGone = true;
    return;
  }
  if (got == 0) return;
  if (port->overrun) {
    // Still draining the bytes in front of the gap: what arrives now belongs
    // behind it and is thrown away with the frame it cut.
    port->bytesLost += static_cast<uint32_t>(got);
    return;
  }
  // The ring keeps one cell free so that full and empty differ.
  const uint32_t room = port->ringCapacity - 1 - RingCount(*port);
  const uint32_t keep = std::min<uint32_t>(static_cast<uint32_t>(got), room);
  for (uint32_t i = 0; i < keep; ++i) {
    port->ring[port->writeIndex] = port->chunk[i];
    if (++port->writeIndex == port->ringCapacity) port->writeIndex = 0;
  }
  if (keep < static_cast<uint32_t>(got)) {
    port->overrun = true;
    port->bytesLost += static_cast<uint32_t>(got) - keep;
  }
}

void PollPort(uint16_t ms) { PollPortUntil(platform.clock->NowMicros() + uint64_t{ms} * 1000); }

void PollPortUntil(uint64_t end) {
  Clock& clock = *platform.clock;
  do {
    const ComPort* port = activePort;
    if (port == nullptr || !port->channel || port->farSideGone) {
      // Nothing to read from: a read would return at once, so sit out the
      // rest of the poll instead of spinning on the clock.
      const uint64_t now = clock.NowMicros();
      if (now < end) clock.SleepMs(static_cast<uint32_t>((end - now + 999) / 1000));
      return;
    }
    // The last read ends with the poll, not up to a millisecond after it:
    // every response wait starts with a poll, so an overrun here delays
    // every block of a download.
    const uint64_t now = clock.NowMicros();
    PollOnce(end > now ? static_cast<uint32_t>(std::min<uint64_t>(end - now, 1000)) : 0);
  } while (clock.NowMicros() < end);
}

bool WatchGone() { return activePort != nullptr && activePort->farSideGone; }

void SayWatchGoneOnce() {
  if (activePort != nullptr && activePort->goneSaid) return;
  if (activePort != nullptr) activePort->goneSaid = true;
  platform.ui->AppendMemoLine(kWatchGoneLine);
}

void PumpMessages() { platform.ui->PumpMessages(); }

void SleepPumping(int32_t ms) {
  while (ms > kPumpSliceMs) {
    platform.clock->SleepMs(kPumpSliceMs);
    PumpMessages();
    // A Cancel handled in the pump ends the pause of a job that allows it.
    if (WaitCutByStop()) return;
    ms -= kPumpSliceMs;
  }
  if (ms > 0 && !WaitCutByStop()) platform.clock->SleepMs(static_cast<uint32_t>(ms));
}

}  // namespace zq37
