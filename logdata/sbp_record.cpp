/*
 * Decodes one 32-byte log record into an SbpRecord by reading each field at a fixed offset through
 * two little-endian helpers, so the result does not depend on host byte order or alignment.
 */
#include "logdata/sbp_record.h"

namespace zq37 {

namespace {

uint16_t U16At(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t U32At(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
         (uint32_t{at[3]} << 24);
}

}  // namespace

SbpRecord DecodeSbpRecord(const uint8_t* bytes) {
  SbpRecord r;
  r.hdop = bytes[0];
  r.svCount = bytes[1];
  r.msec = U16At(bytes + 2);
  r.utc = U32At(bytes + 4);
  r.svidList = U32At(bytes + 8);
  // Signed fields are read as unsigned words and cast, so patterns above 0x7FFFFFFF come out
  // negative.
  r.lat = static_cast<int32_t>(U32At(bytes + 12));
  r.lon = static_cast<int32_t>(U32At(bytes + 16));
  r.alt = static_cast<int32_t>(U32At(bytes + 20));
  r.sog = U16At(bytes + 24);
  r.cog = U16At(bytes + 26);
  r.climbRate = static_cast<int16_t>(U16At(bytes + 28));
  r.eeVel = bytes[30];
  r.eeCr = bytes[31];
  return r;
}

}  // namespace zq37
