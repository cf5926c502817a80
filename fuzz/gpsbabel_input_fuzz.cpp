// What GPSBabel is given of a log. The fuzzer describes the log in a few
// bytes (a session of up to 9000 fixes, one a second) and then edits it:
// impossible dates and times, repeated times, a clock that jumps back or
// forth, raw bytes, SBP headers written over two records anywhere (at a
// block's start, where the NMEA file skips them, or elsewhere). Invariants:
// every kept record names a real instant, is not hidden under a header in
// the NMEA file, and rises strictly within its piece; a new piece starts
// only where the time goes back; the reasons add up to what is left out,
// and the line the user reads gives those same counts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/utc_millis.h"
#include "export/export_block.h"
#include "export/gpsbabel_input.h"
#include "fuzz/fuzz_input.h"
#include "logdata/sbp_header.h"
#include "logdata/sbp_record.h"
#include "sim/packed_utc.h"
#include "sim/sailing_session.h"

namespace zq37::fuzz {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes BuildLog(FuzzInput& in) {
  const uint32_t count = (in.Byte() | (in.Byte() << 8)) % 9000;
  Bytes log(size_t{count} * sim::kLogRecordSize);
  const sim::UtcTime start{2014, 6, 1, 8, 0, 0};
  sim::LogFix fix;
  for (uint32_t i = 0; i < count; ++i) {
    fix.utc = sim::PackUtc(sim::AddSeconds(start, i));
    sim::EncodeLogFix(fix, log.data() + size_t{i} * sim::kLogRecordSize);
  }
  if (count == 0) return log;
  Bytes header(kSbpHeaderSize);
  BuildSbpHeader(SbpIdentity{"kim", 12345, 1, "V1.4Z0104O"},
                 std::span<uint8_t, kSbpHeaderSize>(header.data(), kSbpHeaderSize));
  while (!in.Empty()) {
    const uint8_t kind = in.Byte();
    uint32_t at = (in.Byte() | (in.Byte() << 8)) % count;
    // Half the edits go near a block's start, where the NMEA file looks for
    // a header.
    if (kind & 0x80) at = (at / kExportBlockRecords) * kExportBlockRecords + kind % 3;
    if (at >= count) continue;
    uint8_t* record = log.data() + size_t{at} * sim::kLogRecordSize;
    sim::LogFix edited = sim::DecodeLogFix(record);
    const uint8_t value = in.Byte();
    switch (kind % 6) {
      case 0:  // the clock jumps by up to +-127 s from here on
        for (uint32_t i = at; i < count; ++i) {
          uint8_t* r = log.data() + size_t{i} * sim::kLogRecordSize;
          sim::LogFix f = sim::DecodeLogFix(r);
          f.utc = sim::PackUtc(
              sim::AddSeconds(start, static_cast<int64_t>(i) + static_cast<int8_t>(value)));
          sim::EncodeLogFix(f, r);
        }
        continue;
      case 1:  // the time of the record before
        if (at > 0) edited = sim::DecodeLogFix(record - sim::kLogRecordSize);
        break;
      case 2:  // milliseconds, 1000 and more included
        edited.msec = static_cast<uint16_t>(value * 5);
        break;
      case 3:  // a raw byte of the time fields (offsets 2 to 7)
        record[2 + value % 6] = in.Byte();
        continue;
      case 4:  // a header over this record and the next
        std::memcpy(record, header.data(),
                    std::min<size_t>(kSbpHeaderSize, log.size() - size_t{at} * 32));
        continue;
      case 5:  // 31 April or second 60
        edited.utc =
            value & 1 ? sim::PackUtc({2014, 4, 31, 8, 0, 0}) : sim::PackUtc({2014, 6, 1, 8, 0, 60});
        break;
    }
    sim::EncodeLogFix(edited, record);
  }
  return log;
}

std::optional<int64_t> TimeOf(const Bytes& log, uint32_t index) {
  const SbpRecord r = DecodeSbpRecord(log.data() + size_t{index} * kSbpRecordSize);
  return analysis::FixTimeMillis(r.utc, r.msec);
}

// The number that follows `after` in the text, or -1.
long NumberAfter(const std::string& text, const std::string& after) {
  const size_t at = text.find(after);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + after.size(), nullptr, 10);
}

void CheckNote(const GpsBabelInput& input) {
  const std::string note = GpsBabelInputNote(input, "run");
  if (input.WholeLog() || input.kept.empty()) {
    Check(note.empty(), "a line for a log that needs none");
    return;
  }
  if (input.LeftOut() > 0) {
    Check(NumberAfter(note, " leave out ") == input.LeftOut(), "the line's count left out");
    Check(NumberAfter(note, " of ") == input.recordCount, "the line's count of records");
    // The reasons in brackets, each a count and its words.
    const size_t open = note.find(" records (");
    const size_t close = note.find(')', open);
    Check(open != std::string::npos && close != std::string::npos, "the line gives no reasons");
    long sum = 0;
    const std::string reasons = note.substr(open + 10, close - open - 10);
    for (size_t at = 0; at < reasons.size();) {
      sum += std::strtol(reasons.c_str() + at, nullptr, 10);
      const size_t next = reasons.find(", ", at);
      if (next == std::string::npos) break;
      at = next + 2;
    }
    Check(sum == input.LeftOut(), "the line's reasons do not add up to what is left out");
    if (input.notInNmea > 0)
      Check(note.find(std::to_string(input.notInNmea) + (input.notInNmea == 1 ? " lies" : " lie") +
                      " under an SBP header") != std::string::npos,
            "the line miscounts records under a header");
  } else {
    Check(note.find("leave out") == std::string::npos, "the line leaves out nothing left out");
  }
  if (input.Pieces() > 1) {
    const uint32_t steps = static_cast<uint32_t>(input.Pieces() - 1);
    Check(steps == 1 ? note.find("goes back once") != std::string::npos
                     : NumberAfter(note, "the time goes back ") == steps,
          "the line miscounts the tracks");
  }
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  const Bytes log = BuildLog(in);
  const uint32_t count = static_cast<uint32_t>(log.size() / kSbpRecordSize);
  const GpsBabelInput input = PlanGpsBabelInput(SbpRecords{log.data(), count * 32, count});

  Check(input.recordCount == count, "the record count");
  Check(input.impossibleTime + input.notInNmea + input.repeatedTime + input.backwardsPastLimit ==
            input.LeftOut(),
        "the reasons do not add up to what is left out");
  Check(input.Pieces() <= kMaxGpsBabelPieces, "more pieces than the limit");
  Check(input.kept.empty() == input.pieceStarts.empty(), "pieces without records");
  if (!input.kept.empty()) Check(input.pieceStarts[0] == 0, "the first piece starts late");
  size_t piece = 0;
  int64_t last = 0;
  for (size_t k = 0; k < input.kept.size(); ++k) {
    const uint32_t index = input.kept[k];
    Check(index < count && (k == 0 || index > input.kept[k - 1]), "kept records out of order");
    const std::optional<int64_t> ms = TimeOf(log, index);
    Check(ms.has_value(), "a kept record names no real instant");
    const uint32_t blockStart = index - index % kExportBlockRecords;
    Check(index - blockStart >= 2 ||
              !HasSbpHeader(log.data() + size_t{blockStart} * kSbpRecordSize, kSbpRecordSize),
          "a kept record lies under a header the NMEA file skips");
    const bool startsPiece = piece < input.Pieces() && input.pieceStarts[piece] == k;
    if (startsPiece) ++piece;
    if (k > 0) {
      Check(startsPiece ? *ms < last : *ms > last,
            startsPiece ? "a piece starts where the time does not go back"
                        : "the time does not rise strictly within a piece");
    }
    last = *ms;
  }
  Check(piece == input.Pieces(), "a piece starts at no kept record");
  CheckNote(input);
  return 0;
}
