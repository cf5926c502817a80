#include "export/sbp_split.h"

#include <cstdio>

#include "export/calendar.h"
#include "export/output_file.h"
#include "export/sbp_convert.h"
#include "logdata/sbp_header.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_record.h"

namespace zq37 {

std::vector<uint32_t> FindSplitPoints(const uint8_t* records, uint32_t count,
                                      uint32_t maxGapSeconds) {
  std::vector<uint32_t> starts;
  UtcFields previous;  // year byte 0: no record before
  for (uint32_t i = 0; i < count; ++i) {
    UtcFields current;
    const bool valid = DecodePackedUtc(DecodeSbpRecord(records + size_t{i} * kSbpRecordSize).utc,
                                       current) == kUtcValid;
    if (valid && previous.yearSince2000 != 0) {
      const std::optional<int64_t> gap = SecondsBetween(previous, current);
      if (gap && *gap > int64_t{maxGapSeconds}) starts.push_back(i);
    }
    // The next record is measured from this one, valid or not.
    previous = current;
  }
  return starts;
}

std::string SplitPieceName(const std::string& baseName, uint32_t piece) {
  char number[16];
  std::snprintf(number, sizeof number, "%03u", piece);
  return baseName + "_X" + number + ".SBP";
}

int SplitSbpFile(const std::string& sbpPath, const std::string& baseName, uint32_t maxGapSeconds,
                 Ui& ui, ExportReport& report) {
  const SbpFileImage image = LoadSbpFile(sbpPath);
  if (!LoadedForExport(sbpPath, image, ui)) return image.result;
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  const bool hasHeader = records.first != image.bytes.data();

  std::vector<uint32_t> bounds = FindSplitPoints(records.first, records.count, maxGapSeconds);
  bounds.insert(bounds.begin(), 0);
  bounds.push_back(records.count);
  for (uint32_t piece = 0; piece + 1 < bounds.size() && records.count > 0; ++piece) {
    const std::string file = SplitPieceName(baseName, piece);
    OutputFile out = CreateOutputFile(file, true);
    if (hasHeader) WriteOutputFile(out, image.bytes.data(), kSbpHeaderSize);
    WriteOutputFile(out, records.first + size_t{bounds[piece]} * kSbpRecordSize,
                    size_t{bounds[piece + 1] - bounds[piece]} * kSbpRecordSize);
    if (CloseOutputFile(out)) {
      report.made.push_back(file);
    } else {
      report.NotMade(ui, file, out.Error());
    }
    ui.PumpMessages();
  }
  return kSbpLoadOk;
}

}  // namespace zq37
