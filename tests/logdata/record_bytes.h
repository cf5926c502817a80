// Log records for the tests, written byte by byte by the simulated watch's
// own encoder, so that the decoder is checked against a second hand.
#pragma once

#include <array>
#include <cstdint>

#include "sim/packed_utc.h"
#include "sim/sailing_session.h"

namespace zq37::test {

using RecordBytes = std::array<uint8_t, 32>;

inline RecordBytes EncodeRecord(const sim::LogFix& fix) {
  RecordBytes bytes{};
  sim::EncodeLogFix(fix, bytes.data());
  return bytes;
}

// The record of the worked example: 2014-03-05 12:34:56.200 at 22.5012345 N
// 113.3456789 W, 10 m/s on course 123.45.
inline sim::LogFix WorkedExampleFix() {
  sim::LogFix fix;
  fix.hdop = 7;
  fix.svCount = 9;
  fix.msec = 200;
  fix.utc = sim::PackUtc({2014, 3, 5, 12, 34, 56});
  fix.svidList = 0x0434A2A4;
  fix.lat = 225012345;
  fix.lon = -1133456789;
  fix.alt = -1234;
  fix.sog = 1000;
  fix.cog = 12345;
  fix.climbRate = -17;
  fix.eeVel = 0x08;
  fix.eeCr = 200;
  return fix;
}

}  // namespace zq37::test
