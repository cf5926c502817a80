/*
 * Cuts a loaded SBP log into piece files at the points FindSplitPoints returns. Each piece is a
 * copy of the original header, when there is one, followed by its run of raw records. A piece that
 * cannot be written is reported, and the rest are still made.
 */
#include "export/sbp_split.h"

#include <cstdio>

#include "export/output_file.h"
#include "export/sbp_convert.h"
#include "logdata/sbp_header.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_record.h"

namespace zq37 {

std::string SplitPieceName(const std::string& baseName, uint32_t piece) {
  char number[16];
  // %03u pads to three digits but never cuts: piece 2 of "run" gives run_X002.SBP, and piece 1000
  // gives run_X1000.SBP.
  std::snprintf(number, sizeof number, "%03u", piece);
  return baseName + "_X" + number + ".SBP";
}

int SplitSbpFile(const std::string& sbpPath, const std::string& baseName, uint32_t maxGapSeconds,
                 Ui& ui, ExportReport& report) {
  const SbpFileImage image = LoadSbpFile(sbpPath);
  if (!LoadedForExport(sbpPath, image, ui)) return image.result;
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  // Records start later than the image when FindSbpRecords passed over a header, so a shifted
  // start means there is a header to copy.
  const bool hasHeader = records.first != image.bytes.data();

  std::vector<uint32_t> bounds = FindSplitPoints(records.first, records.count, maxGapSeconds);
  // With both ends added, k split points give k + 1 pieces: the point {50} in 120 records gives
  // records 0 to 49 and 50 to 119.
  bounds.insert(bounds.begin(), 0);
  bounds.push_back(records.count);
  // An empty log writes no pieces.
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
