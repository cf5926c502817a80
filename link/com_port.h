// The one serial port of the program and its receive ring.
//
// Reception is by polling: PollOnce asks the channel for up to readChunkSize
// bytes (the channel returns after about 1 ms with what has arrived) and copies
// them into the ring; the frame parser takes them out one at a time with
// FetchByte. The ring and the chunk area live inside the port object, so
// opening a port allocates nothing on the receive path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/serial_channel.h"

namespace zq37 {

inline constexpr uint32_t kRingCapacity = 8320;
inline constexpr uint32_t kChunkCapacity = 8320;

// FetchByte results besides 0..255.
inline constexpr int kRingEmpty = -1;
// The ring overflowed: bytes were lost between the ones already fetched and
// whatever comes next. Reported once, when the bytes before the gap are used
// up, so that the parser can drop the frame that lost its middle.
inline constexpr int kRingGap = -2;

struct ComPort {
  uint32_t writeIndex = 0;
  uint32_t readIndex = 0;
  uint32_t ringCapacity = kRingCapacity;
  uint32_t chunkCapacity = kChunkCapacity;
  uint16_t readChunkSize = 16;
  // Set when received bytes did not fit: everything read after that is thrown
  // away until the ring has been emptied (see kRingGap).
  bool overrun = false;
  // Bytes thrown away by overruns since the port was opened.
  uint32_t bytesLost = 0;
  // The channel reported the far side gone (a read returned -1).
  bool farSideGone = false;
  // kWatchGoneLine is in the memo already for this opening of the port.
  bool goneSaid = false;
  std::unique_ptr<SerialChannel> channel;  // null when closed
  uint8_t ring[kRingCapacity];
  uint8_t chunk[kChunkCapacity];
};

// The static port object that the connection opens and publishes as activePort.
extern ComPort comPortStorage;
// The open port, or null. PollOnce always reads through it.
extern ComPort* activePort;

// Opens portName with the settings text ("%ld,N,8,1") into storage. Returns
// storage, or null when the port cannot be opened (the system's reason, in
// plain words, goes to *why when why is not null).
ComPort* OpenComPort(const std::string& portName, const std::string& settings,
                     ComPort* storage, uint32_t ringCapacity = kRingCapacity,
                     uint32_t chunkCapacity = kChunkCapacity, std::string* why = nullptr);
// Purges pending reads, closes the channel after the 250-ms settle, empties the
// ring. Safe on a closed port and on null.
void CloseComPort(ComPort* port);
// One write of all bytes; true only when every byte went out.
bool WritePort(ComPort* port, const uint8_t* bytes, uint16_t count);
// Empties the ring (bytes already received are dropped; the parser is not reset).
void ResetReceive(ComPort* port);
// Next received byte 0..255, kRingEmpty, or kRingGap once after an overrun.
int FetchByte(ComPort* port);
// One read call on activePort into the ring, waiting at most waitMicros for
// bytes when that is under the channel's usual millisecond.
void PollOnce(uint32_t waitMicros = 1000);
// Reads from activePort for ms milliseconds without parsing; at least once.
void PollPort(uint16_t ms);
// The same, until the clock reads `endMicros`.
void PollPortUntil(uint64_t endMicros);
// The line that ends an operation whose watch went away: the port reported
// its far side gone (unplugged, or a simulated watch that quit).
inline constexpr const char* kWatchGoneLine = "The watch was unplugged or stopped answering";
// The box of an operation that cannot go on without the watch (the memo
// has said kWatchGoneLine before it).
inline constexpr const char* kWatchGoneMessage =
    "The watch stopped answering. Plug it in again, then press Connect.";
// True when the open port's far side is gone; the port should be closed.
bool WatchGone();
// Adds kWatchGoneLine to the memo, once for each opening of the port: the
// operation that failed says it before its failure box, and the window that
// closes the port after it does not say it again.
void SayWatchGoneOnce();
// Lets the user interface handle what is waiting (repaints, clicks, timers).
void PumpMessages();
// Sleeps ms in 200-ms slices, pumping messages between the slices; a stop
// that may cut waits (link/transfer_stop.h) ends it early.
void SleepPumping(int32_t ms);

}  // namespace zq37
