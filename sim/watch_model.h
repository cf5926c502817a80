// A simulated ZQ37 watch: bytes in, bytes out, on whatever clock the caller
// keeps. The host writes request frames with HostWrite; the model answers
// every id of the message catalogue and makes each answer byte available at
// the time a real watch would send it (answer latency, link rate, erase time,
// GPS start). The caller reads them with HostRead. It can be told to
// misbehave (see SimFaults).
//
// The model keeps every request frame it received, byte for byte, so a test
// can check exactly what it was asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/sailing_session.h"

#include "sim/top_speeds.h"

namespace zq37::sim {

// Ways to misbehave. Answers are counted from 1 in the order the model sends
// them; 0 switches a fault off.
struct SimFaults {
  uint32_t dropAnswer = 0;        // the n-th answer is never sent
  uint32_t corruptChecksum = 0;   // the n-th answer carries a wrong checksum
  uint32_t wrongLength = 0;       // the n-th answer announces a wrong length
  uint32_t wrongLengthCount = 1;  // ... and so do this many answers from the n-th on
  uint32_t noiseBytes = 0;        // this many stray bytes in front of every answer
  uint32_t falseStarts = 0;       // this many A0h-and-another-byte pairs in front of every answer
  uint32_t stallAfter = 0;        // after the n-th answer the watch stays attached but silent
  uint32_t vanishAfter = 0;       // after the n-th answer the watch is unplugged
  uint32_t unplugMidAnswer = 0;   // the n-th answer stops halfway: the watch is unplugged
  // Requests are counted from 1 in the order the model receives them (good
  // checksum or not). A late answer still comes, after lateAnswerMs more; the
  // answers of later requests may overtake it, as on a busy watch.
  uint32_t lateRequest = 0;       // the n-th request is answered late ...
  uint32_t lateAnswerMs = 1500;   // ... by this many milliseconds
  uint32_t doubleRequest = 0;     // the n-th request is answered twice ...
  uint32_t doubleAnswerMs = 0;    // ... the copy due this many milliseconds after the first
};

struct WatchConfig {
  // A text with a capital G means firmware that keeps the 7-byte settings
  // record; without it the record has 4 bytes.
  std::string firmwareVersion = "V1.4Z0104O";
  std::string userName = "kim";
  uint32_t serialNumber = 12345;
  // Answer to message 67: touch-sensor version, a field, the GPS version.
  std::string versionsText = "TS2.10,B,GN_3.84_3187";
  // The GPS reports "NIL" as its version for this many version queries first.
  uint32_t gpsNilAnswers = 0;
  uint32_t logPoints = 1234;          // records in the log
  uint32_t logAreaAddress = 0x10000;
  uint32_t logAreaSize = 0x400000;
  bool wrappedLog = false;            // the log runs over the end of its area
  SailingStyle logStyle;              // pauses, holes and a spike; msec of the minute
  uint32_t bytesPerSecond = 46080;    // 460800 bps, 10 bits a byte; 0 = no pacing
  uint32_t answerLatencyUs = 2000;    // from the end of a request to the first answer byte
  uint32_t eraseMs = 3000;            // a log erase takes this long before its second answer
  uint32_t seed = 37;                 // the logged sailing session is built from it
  uint32_t selfTestMs = 4000;         // from the self-test's acknowledgement to its result
  uint32_t selfTestFailBits = 0;      // self-test items that report a failure
  // On the USB cable the charger holds the cell at about 4.23 V.
  uint16_t batteryCentivolts = 423;
  uint32_t sectorEraseMs = 40;        // one 4096-byte sector of track memory
  // The ZQ19 track memory (65536 bytes); unset, three tracks built from the seed.
  std::optional<std::vector<uint8_t>> trackImage;
  // Firmware that answers the probe 53 takes track writes of up to 240
  // bytes; older firmware stays silent to it and to writes of more than 48.
  bool trackWrite240 = true;
  // The GPS reports no satellite signal until it has run this long (started
  // by the signal-test or GPS-power command).
  uint32_t gpsWarmupMs = 8000;
  // The top-ten lists as the watch holds them; unset, they are worked out
  // from the logged session.
  std::optional<TopSpeeds> topSpeeds;
  SimFaults faults;
};

// The watch the programs simulate (zq37-sim, and --simulate in the window
// and zq37): firmware whose text holds a G keeps the 7-byte settings record,
// so a demonstration shows all ten settings filled. Tests build their
// watches from WatchConfig's own defaults.
inline WatchConfig DemoWatchConfig() {
  WatchConfig config;
  config.firmwareVersion = "V1.52G";
  return config;
}

class WatchModel {
 public:
  explicit WatchModel(WatchConfig config);
  ~WatchModel();
  WatchModel(const WatchModel&) = delete;
  WatchModel& operator=(const WatchModel&) = delete;

  // Bytes the host wrote at time nowUs (microseconds, the caller's clock).
  void HostWrite(const uint8_t* data, size_t n, uint64_t nowUs);
  // Copies up to max answer bytes that are due by nowUs into out.
  size_t HostRead(uint8_t* out, size_t max, uint64_t nowUs);
  // When the next answer byte is due; nullopt when nothing is pending.
  std::optional<uint64_t> NextByteTimeUs() const;
  // True once the watch has been unplugged (the vanish fault).
  bool Vanished() const;

  // Every request frame received, as written on the wire.
  const std::vector<std::vector<uint8_t>>& Requests() const;
  // When each of them arrived complete (microseconds, the caller's clock).
  const std::vector<uint64_t>& RequestTimesUs() const;

  const WatchConfig& Config() const;
  // The ZQ19 track memory as the watch holds it now.
  const std::vector<uint8_t>& TrackImage();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zq37::sim
