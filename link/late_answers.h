// Answers that come after their wait has given up.
//
// A watch that is busy (a flash erase, GPS work) may answer a request after
// the program has stopped waiting for it. Most answers carry nothing that
// names the request they belong to: every command is answered with the same
// acknowledgement, and a query's answer has only the query's id. So a late
// answer that is still on its way when the next request with the same answer
// id goes out would be taken for that request's answer.
//
// The rule kept here, for every request but the memory reads (whose block
// reader tells a late answer by its bytes, see logdata/memory_block.h):
//   - A wait that gives up leaves its answer overdue: the request, the answer
//     id and how long the wait was.
//   - Before a request goes out that is answered with the same id (or is the
//     same kind of request) but is not byte for byte the overdue one, the line
//     is given as long again as that wait to deliver the overdue answer, which
//     is then dropped. Asking the very same thing again needs no such pause:
//     a late answer to it is as good as the new one.
//   - Before every such request, frames that have already arrived are dropped:
//     nothing received before a request can be its answer (the program always
//     leads), so an answer that came twice is not taken for the next one.
// An answer later than twice its wait is taken to be lost.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/com_port.h"

namespace zq37 {

// The id the watch answers a request with first: a query's own id + 128
// (for the device-information request, its sub-code + 128), else the
// acknowledgement.
uint8_t FirstAnswerId(uint8_t requestId, uint8_t firstPayloadByte);

// Called with a request (its id and payload) just before it is written:
// waits out an overdue answer it could be confused with, and drops what has
// arrived.
void BeforeRequest(ComPort* port, uint8_t id, const uint8_t* payload, size_t n);

// Called by a wait for `want` that ran waitCount polls without it.
void AnswerOverdue(uint8_t want, uint16_t waitCount);

// Frames dropped as overdue or stale since the program started (for tests and
// the link statistics of a soak).
uint32_t LateAnswersDropped();

// Forgets every overdue answer: a new port starts from a quiet line.
void ForgetOverdueAnswers();

}  // namespace zq37
