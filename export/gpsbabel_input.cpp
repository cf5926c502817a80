/*
 * Chooses which log records GPSBabel receives, explains that choice to the user, and writes the
 * chosen records as NMEA files. PlanGpsBabelInput must run first. It walks the log once and fills
 * the kept indices, the piece starts and the left-out counts. GpsBabelInputNote,
 * WhyNoGpsBabelInput and WriteGpsBabelPieces only read that plan. Writing decodes each kept record
 * again and streams its GGA and RMC sentences through one block-sized buffer per call.
 */
#include "export/gpsbabel_input.h"

#include <algorithm>
#include <memory>

#include "analysis/utc_millis.h"
#include "export/export_block.h"
#include "export/nmea_log_writer.h"
#include "export/output_file.h"
#include "export/plt_writer.h"
#include "logdata/fixed_text.h"
#include "logdata/sbp_header.h"
#include "logdata/sbp_record.h"

namespace zq37 {

namespace {

// The NMEA writer skips an SBP header that stands at the start of one of its
// blocks (the header's 64 bytes: two records' room); GPSBabel gets no more
// than the NMEA file holds.
bool HiddenByStrayHeader(const SbpRecords& records, uint32_t index) {
  // Rounds down to the first record of the index's block. Index 4097 gives 4096, so 4096 and 4097
  // are hidden when a header starts at 4096, and 4098 is not. Only the first record's bytes at the
  // block start are tested.
  const uint32_t blockStart = index - index % kExportBlockRecords;
  return index - blockStart < 2 &&
         HasSbpHeader(records.first + size_t{blockStart} * kSbpRecordSize, kSbpRecordSize);
}

// Only 1 takes the singular; 0 and every other count take the plural, as in "0 have".
std::string Count(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

GpsBabelInput PlanGpsBabelInput(const SbpRecords& records) {
  GpsBabelInput input;
  input.recordCount = records.count;
  input.kept.reserve(records.count);
  int64_t lastMs = 0;
  for (uint32_t i = 0; i < records.count; ++i) {
    if (HiddenByStrayHeader(records, i)) {
      ++input.notInNmea;
      continue;
    }
    const SbpRecord record = DecodeSbpRecord(records.first + size_t{i} * kSbpRecordSize);
    const std::optional<int64_t> ms = analysis::FixTimeMillis(record.utc, record.msec);
    if (!ms) {
      // Told apart as the PLT writer tells them, so that "Bad" counts the
      // same records as the line that names them.
      if (record.msec >= 1000 && FormatPltLine(record)) {
        ++input.millisecondsPast999;
      } else {
        ++input.impossibleTime;
      }
      continue;
    }
    // Compared with the last kept record, not the last one read, so a left-out record between two
    // equal times does not save the second.
    if (!input.kept.empty() && *ms == lastMs) {
      ++input.repeatedTime;
      continue;
    }
    // The first kept record opens piece 0 at kept index 0, and any later drop in time opens
    // another piece. Times 10, 20, 5, 7 give pieces starting at kept indices 0 and 2.
    if (input.kept.empty() || *ms < lastMs) {
      // Once every piece is used, a backward record is dropped and lastMs keeps the higher time.
      // Later records are then dropped too until one passes it.
      if (input.Pieces() == kMaxGpsBabelPieces) {
        ++input.backwardsPastLimit;
        continue;
      }
      input.pieceStarts.push_back(input.kept.size());
    }
    input.kept.push_back(i);
    lastMs = *ms;
  }
  return input;
}

// Also empty when nothing is kept, since WhyNoGpsBabelInput gives the reason then. With 2 repeats
// and 1 hidden record of 5000 in one piece, the line reads "run.gpx and run.kml leave out 3 of
// 5000 records (2 repeat the time before them, 1 lies under an SBP header)."
std::string GpsBabelInputNote(const GpsBabelInput& input, const std::string& baseName) {
  if (input.WholeLog() || input.kept.empty()) return "";
  std::string line = baseName + ".gpx and " + baseName + ".kml";
  if (input.LeftOut() > 0) {
    std::string why;
    auto add = [&why](uint32_t n, const std::string& text) {
      if (n > 0) why += (why.empty() ? "" : ", ") + text;
    };
    add(input.impossibleTime, Count(input.impossibleTime, "has an impossible date or time",
                                    "have an impossible date or time"));
    add(input.millisecondsPast999,
        Count(input.millisecondsPast999, "has a millisecond count over 999",
              "have a millisecond count over 999"));
    add(input.repeatedTime,
        Count(input.repeatedTime, "repeats the time before it", "repeat the time before them"));
    add(input.backwardsPastLimit,
        Count(input.backwardsPastLimit, "goes back in time", "go back in time") +
            " after the clock had gone back " + std::to_string(kMaxGpsBabelPieces - 1) + " times");
    add(input.notInNmea, Count(input.notInNmea, "lies", "lie") + " under an SBP header");
    line += " leave out " + std::to_string(input.LeftOut()) + " of " +
            std::to_string(input.recordCount) + " records (" + why + ")";
  }
  if (input.Pieces() > 1) {
    const uint32_t steps = static_cast<uint32_t>(input.Pieces() - 1);
    line += input.LeftOut() > 0 ? "; " : ": ";
    line += steps == 1 ? "the time goes back once; a new track starts there"
                       : "the time goes back " + std::to_string(steps) +
                             " times; a new track starts at each";
  }
  return line + ".";
}

std::string WhyNoGpsBabelInput(const GpsBabelInput& input) {
  if (!input.kept.empty()) return "";
  if (input.recordCount == 0) return "the log holds no records";
  return "none of the log's " + std::to_string(input.recordCount) +
         " records has a real date and time";
}

std::string WriteGpsBabelPieces(const SbpRecords& records, const GpsBabelInput& input,
                                const std::string& folder,
                                const std::vector<std::string>& pieceNames) {
  const std::unique_ptr<char[]> buffer(new char[kExportBufferBytes]);
  FixedText sentence;
  for (size_t piece = 0; piece < input.Pieces(); ++piece) {
    const size_t begin = input.pieceStarts[piece];
    const size_t end =
        piece + 1 < input.Pieces() ? input.pieceStarts[piece + 1] : input.kept.size();
    OutputFile out = CreateOutputFile(folder + "/" + pieceNames[piece], true);
    size_t length = 0;
    auto put = [&](const FixedText& text) {
      std::copy(text.View().begin(), text.View().end(), buffer.get() + length);
      length += text.Size();
    };
    for (size_t k = begin; k < end; ++k) {
      const SbpRecord record =
          DecodeSbpRecord(records.first + size_t{input.kept[k]} * kSbpRecordSize);
      UtcFields time;
      DecodePackedUtc(record.utc, time);
      FormatGgaSentence(record, time, sentence);
      put(sentence);
      FormatLogRmcSentence(record, time, sentence);
      put(sentence);
      // Flushes once less than two sentences' capacity remains, so the next record's GGA and RMC
      // always fit.
      if (length + 2 * FixedText::kCapacity > kExportBufferBytes) {
        WriteOutputFile(out, buffer.get(), length);
        length = 0;
      }
    }
    WriteOutputFile(out, buffer.get(), length);
    // A failed close ends the call with its error, and later pieces are not written.
    if (!CloseOutputFile(out)) return out.Error();
  }
  return "";
}

}  // namespace zq37
