// Erasing the watch's log, and the SBP header request.
//
// The watch acknowledges an erase at once (message 2) and reports its end
// later with 80h + the sub-code: 132 after a quick erase (sub-code 4), 139
// after a full one (sub-code 11). A full erase takes the longer, so the wait
// for the end is generous: 98 waits of 1000 polls, the gauge creeping by one
// step per wait.
#pragma once

#include <cstdint>

namespace zq37 {

inline constexpr int kClearDone = 0;
inline constexpr int kClearNoPort = 1;
inline constexpr int kClearDeclined = 2;  // the user said No; nothing was sent
inline constexpr int kClearNoAck = 3;
inline constexpr int kClearNoCompletion = 4;

// Erases the log (quick: sub-code 4, else 11) and waits for its end. Returns
// one of the kClear codes. On kClearDone the caller sets logPointCount to 0
// and shows the device information again.
int ClearLog(bool quick);

// "Log Clear": with a port open, asks " Clear log data?" and on Yes runs
// ClearLog. kClearNoPort (after the box "Com port error!") and
// kClearDeclined send nothing.
int ClearLogAfterAsking(bool quick);

// Asks the watch for the 64-byte SBP header it would write (message 76) and
// says in a box whether it came. 0 when it did, 1 otherwise.
int RequestSbpHeader();

}  // namespace zq37
