// The serial seam: what the link needs of a port, and nothing more.
//
// ComPort polls a channel with short reads. A channel is opened by the
// Platform's opener (link/platform.h) from a port name and the settings text
// "460800,N,8,1"; the real one is termios on POSIX, tests use a simulated watch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zq37 {

class SerialChannel {
 public:
  virtual ~SerialChannel() = default;

  // Read up to max bytes. Returns as soon as max bytes have arrived, otherwise
  // after about 1 ms with whatever arrived by then (possibly 0). Returns -1 when
  // the far side is gone (device unplugged); a failed read adds no bytes.
  virtual int Read(uint8_t* buffer, size_t max) = 0;
  // The same, but waiting at most waitMicros (under 1 ms) for bytes not yet
  // there, so that a poll that must end at a given time does not overrun it
  // by a whole read. A channel that cannot wait that briefly reads as usual.
  virtual int ReadWithin(uint8_t* buffer, size_t max, uint32_t waitMicros) {
    (void)waitMicros;
    return Read(buffer, max);
  }
  // Write all bytes or fail within a bounded time: returns the count written,
  // which is less than n when the port refused or stalled.
  virtual int Write(const uint8_t* data, size_t n) = 0;
  // Throw away whatever the driver holds for reading (PurgeComm RX abort).
  virtual void PurgeReceive() = 0;
};

}  // namespace zq37
