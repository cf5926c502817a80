// Single commands that make the watch do something at once: switch itself
// off, reboot, route its GPS receiver's NMEA sentences to the USB port,
// switch the GPS receiver on or off, cold-start it, set the link debug flag
// and invalidate the tags of ZQ19 tracks. Each is one request that the
// watch acknowledges with message 2, and a line in the log.
//
// Commands after which the watch goes away (power off, reboot) or after
// which the port belongs to the NMEA stream (cold start) end the connection,
// and only once the watch has acknowledged them. How the connection ends is
// the front end's business: it passes its own disconnect.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace zq37 {

// The commands of the common shape: send, await the acknowledgement, log.
enum class ServiceCommand {
  kNmeaOn,       // 21
  kNmeaOff,      // 22
  kGpsPowerOn,   // 23
  kGpsPowerOff,  // 24
  kLinkDebug,    // 27
};

enum ServiceResult {
  kServiceDone = 0,
  kServiceNoPort = 1,           // nothing sent
  kServiceNotAcknowledged = 2,  // the failure line is logged; the connection stays
};

using Disconnect = std::function<void()>;

// Logs the command's success or failure line. Without a port it does nothing.
int RunServiceCommand(ServiceCommand command);

// NMEA on (21), then the cold start (25) whether or not 21 was
// acknowledged; after the cold start's acknowledgement the port is handed
// over to the NMEA stream: disconnect runs.
int ColdStartGps(const Disconnect& disconnect);
// Reboots the watch (20) and, once it acknowledged, disconnects.
int RebootDevice(const Disconnect& disconnect);
// Powers the watch off (64) and, once it acknowledged, disconnects and
// asks for the cable to be removed. Without a port: a message box.
int PowerOffDevice(const Disconnect& disconnect);
// Clears the log with clearLog (its result does not matter: the watch is
// switched off either way), then powers off as above.
int PowerOffAndClearLog(const std::function<int()>& clearLog, const Disconnect& disconnect);

// Clicks of the track tag invalidation in this run of the program: only the
// first three send anything.
extern uint8_t trackTagClicks;
// Invalidates the tag of every chosen ZQ19 track (0 to 3) with message 55.
// Without a port: a message box, and the click is not counted.
int InvalidateTrackTags(const std::array<bool, 4>& tracks);

}  // namespace zq37
