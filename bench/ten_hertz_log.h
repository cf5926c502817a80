// Long logs for the speed benchmarks: the simulated watch's sailing session
// brought to 10 Hz, and a log of ten such sessions, hours apart.
#pragma once

#include <cstdint>
#include <vector>

#include "logdata/packed_utc.h"
#include "logdata/sbp_record.h"
#include "sim/packed_utc.h"
#include "sim/sailing_session.h"

namespace zq37::bench {

// The simulated watch's 1 Hz session, brought to 10 Hz: nine samples between
// every two, on the straight line and speed ramp between them.
inline std::vector<SbpRecord> TenHertzSession(uint32_t samples) {
  const uint32_t seconds = samples / 10 + 1;
  const std::vector<uint8_t> bytes = sim::BuildSailingLog(11, seconds);
  std::vector<SbpRecord> coarse(seconds);
  for (uint32_t i = 0; i < seconds; ++i) coarse[i] = DecodeSbpRecord(&bytes[i * 32]);
  std::vector<SbpRecord> fine;
  fine.reserve(samples);
  for (uint32_t i = 0; fine.size() < samples; ++i) {
    const SbpRecord& a = coarse[i];
    const SbpRecord& b = coarse[i + 1 < seconds ? i + 1 : i];
    for (int k = 0; k < 10 && fine.size() < samples; ++k) {
      SbpRecord r = a;
      r.msec = static_cast<uint16_t>(k * 100);
      r.lat = a.lat + (b.lat - a.lat) * k / 10;
      r.lon = a.lon + (b.lon - a.lon) * k / 10;
      r.sog = static_cast<uint16_t>(a.sog + (b.sog - a.sog) * k / 10);
      if (k > 0) r.eeVel = 0;
      fine.push_back(r);
    }
  }
  return fine;
}

// `samples` records in `sessions` sessions of 10 Hz each, every one starting
// four hours after the one before: more than an hour after its end while a
// session lasts under three hours (100,000 samples).
inline std::vector<SbpRecord> SessionsAtTenHertz(uint32_t samples, uint32_t sessions) {
  const std::vector<SbpRecord> one = TenHertzSession(samples / sessions);
  std::vector<SbpRecord> all;
  all.reserve(samples);
  for (uint32_t n = 0; n < sessions; ++n) {
    for (SbpRecord r : one) {
      UtcFields f;
      DecodePackedUtc(r.utc, f);
      const sim::UtcTime t{2000 + f.yearSince2000, f.month, f.day, f.hour, f.minute, f.second};
      r.utc = sim::PackUtc(sim::AddSeconds(t, int64_t{n} * 4 * 3600));
      all.push_back(r);
    }
  }
  return all;
}

}  // namespace zq37::bench
