// What GPSBabel is given to make the GPX and KML of a log: only records it
// can place in time, in pieces whose times rise strictly.
//
// The NMEA file keeps every record, but GPSBabel reads an impossible time as
// a real one (second 60 as the next minute, 31 April as 1 May, a time of 0
// as midnight), and its track filter refuses a whole file in which the time
// does not rise. So the records it is given are chosen here:
//
//   - a record whose date and time name no real instant (the test of the
//     point table and the speed analysis: FixTimeMillis) is left out;
//   - a record with the very time of the record before it is left out: two
//     fixes cannot stand at one instant of one track;
//   - where the time runs backwards (a clock that restarted), a new piece
//     begins; each piece becomes a track of its own. Past kMaxGpsBabelPieces
//     pieces, a record earlier than the one before it is left out instead,
//     so that a log whose clock jumps to and fro does not cost a converter
//     run per jump.
//
// A clean log is one piece holding every record: GPSBabel then reads the
// NMEA file itself, as it always has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logdata/sbp_loader.h"

namespace zq37 {

inline constexpr uint32_t kMaxGpsBabelPieces = 32;

struct GpsBabelInput {
  uint32_t recordCount = 0;  // records of the log
  // The records GPSBabel gets (indices into the log), in log order, and
  // where in `kept` each piece starts (the first piece at 0).
  std::vector<uint32_t> kept;
  std::vector<size_t> pieceStarts;
  // Records left out, by reason.
  // No real date and time: the records "Bad" counts, left out of the PLT too.
  uint32_t impossibleTime = 0;
  uint32_t notInNmea = 0;           // a stray SBP header stands there in the NMEA file
  uint32_t repeatedTime = 0;        // the time of the record before it
  uint32_t backwardsPastLimit = 0;  // earlier than the record before, pieces used up

  size_t Pieces() const { return pieceStarts.size(); }
  uint32_t LeftOut() const { return recordCount - static_cast<uint32_t>(kept.size()); }
  // GPSBabel can read the NMEA file as it stands.
  bool WholeLog() const { return LeftOut() == 0 && Pieces() <= 1; }
};

GpsBabelInput PlanGpsBabelInput(const SbpRecords& records);

// The one line that tells the user what GPX and KML leave out and where new
// tracks start, or empty for a clean log.
std::string GpsBabelInputNote(const GpsBabelInput& input, const std::string& baseName);

// Why no GPX and KML can be made, or empty when there is a record to give.
std::string WhyNoGpsBabelInput(const GpsBabelInput& input);

// Writes the pieces as NMEA files into `folder`, named by `pieceName`
// (0, 1, ...). Returns the error, or empty.
std::string WriteGpsBabelPieces(const SbpRecords& records, const GpsBabelInput& input,
                                const std::string& folder,
                                const std::vector<std::string>& pieceNames);

}  // namespace zq37
