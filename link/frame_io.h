// Requests and response waits over the open port.
//
// A request is: ResetReceive (when stale bytes must go), one send, one await;
// on success the payload of the response is read from RxFrame at offset 5.
#pragma once

#include <cstdint>

#include "link/com_port.h"

namespace zq37 {

// The 9 bytes A0 A2 01 00 id id 00 B0 B3 in one write.
void SendCommand(ComPort* port, uint8_t id);
// The 10 bytes A0 A2 02 00 id value sLo sHi B0 B3 (s = id + value) in one write.
void SendCommandByte(ComPort* port, uint8_t id, uint8_t value);
// Head, payload and tail in three writes. Always 0: a refused write shows up
// as the response's time-out.
int SendFrame(ComPort* port, uint8_t id, const uint8_t* payload, uint16_t n);
// A frame built beforehand (BuildFrame), in one write.
void SendReadyFrame(ComPort* port, const uint8_t* frame, uint16_t size);
// Every send first lets link/late_answers.h wait out and drop an overdue answer
// that could be taken for the new request's.

// Every wait starts by reading for this long without parsing, so a wait never
// returns sooner, even when the response is already there. At 460800 bps the
// bytes of this first poll fit the ring.
inline constexpr uint16_t kFirstPollMs = 100;

// The response wait: the id of the first frame whose id is want (any frame
// when want is 0), or -1 after waitCount empty polls of at least 1 ms that
// follow the first poll. Frames of other ids are counted and skipped.
int WaitForFrame(ComPort* port, uint8_t want, uint16_t waitCount);
// 0 when frame want arrived, 1 when not; reads 128-byte chunks when
// waitCount >= 16, else 10-byte chunks.
int AwaitResponse(ComPort* port, uint8_t want, uint16_t waitCount);
// The same with 9-byte chunks, the size of a frame with an empty payload.
int AwaitShortResponse(ComPort* port, uint8_t want, uint16_t waitCount);

}  // namespace zq37
