// What the simulated watch does with one request: the message catalogue from
// the watch's side. It changes the watch's state (settings, identity, POIs,
// flash, GPS power) and says which answers go out, each with the delay it
// needs beyond the usual answer latency. Timing of the bytes and the faults
// are the model's business (watch_model.cpp), not this one's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/top_speeds.h"
#include "sim/watch_memory.h"
#include "sim/watch_model.h"

namespace zq37::sim {

struct Reply {
  uint64_t extraDelayUs = 0;  // beyond the answer latency
  uint8_t id = 0;
  std::vector<uint8_t> payload;
};

struct Poi {
  int32_t lat = 0;  // 1e-7 degree; 0,0 is an empty slot
  int32_t lon = 0;
};

inline constexpr size_t kSettingsRecordMax = 7;
inline constexpr size_t kUserNameField = 16;

class WatchDevice {
 public:
  explicit WatchDevice(const WatchConfig& config);

  // The answers to one well-formed request that arrived complete at nowUs, in
  // the order the watch sends them; empty when the watch stays silent.
  std::vector<Reply> Handle(uint8_t id, const uint8_t* payload, size_t n, uint64_t nowUs);

  // 4 bytes, or 7 when the firmware text holds a capital G.
  size_t SettingsLength() const;
  const std::array<uint8_t, kSettingsRecordMax>& Settings() const { return settings_; }
  const std::string& UserName() const { return userName_; }
  uint32_t SerialNumber() const { return serial_; }
  const std::array<Poi, 4>& Pois() const { return pois_; }
  WatchMemory& Memory() { return memory_; }

 private:
  std::vector<Reply> HandleDeviceInfo(const uint8_t* payload, size_t n);
  std::vector<Reply> HandleSelfTest(const uint8_t* payload, size_t n);
  std::vector<uint8_t> VersionsAnswer();
  std::vector<uint8_t> LoggerStatus();
  std::vector<uint8_t> SbpHeader() const;
  const TopSpeeds& Top();

  WatchConfig config_;
  WatchMemory memory_;
  std::array<uint8_t, kSettingsRecordMax> settings_{};
  std::string userName_;
  uint32_t serial_ = 0;
  std::array<Poi, 4> pois_{};
  std::optional<TopSpeeds> top_;
  uint32_t versionQueries_ = 0;
  std::optional<uint64_t> gpsOnSinceUs_;
  bool poweredOff_ = false;
};

// The settings the watch leaves the factory with: English, UTC, km, logging
// at 1 Hz from 0 km/h, speed genie off, 10 s averaging, small font.
std::array<uint8_t, kSettingsRecordMax> FactorySettings();

}  // namespace zq37::sim
