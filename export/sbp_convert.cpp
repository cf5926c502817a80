/*
 * Converts a loaded SBP log into its NMEA and PLT files and hands the NMEA file to the GPSBabel
 * step. ConvertSbpFile loads the image and resets exportCounters. It then runs WriteInBlocks twice
 * through one shared buffer, NMEA first and PLT second, and the gauge spans both passes. Only a
 * written NMEA file lets PrepareGpsBabelLogInput run, and GPSBabel itself runs after the image and
 * the buffer go out of scope.
 */
#include "export/sbp_convert.h"

#include <algorithm>
#include <memory>

#include "export/export_block.h"
#include "export/export_counters.h"
#include "export/gpsbabel_log.h"
#include "export/nmea_log_writer.h"
#include "export/output_file.h"
#include "export/plt_writer.h"
#include "logdata/sbp_header.h"
#include "logdata/sbp_record.h"

namespace zq37 {

namespace {

// Writes one output file block by block; `writeBlock` turns a block of
// records into text in the buffer. The gauge advances by the records done.
// True when the file was made.
template <typename WriteBlock>
bool WriteInBlocks(const std::string& file, const SbpRecords& records, char* buffer,
                   uint32_t gaugeStart, Ui& ui, ExportReport& report, WriteBlock writeBlock) {
  OutputFile out = CreateOutputFile(file, true);
  // Blocks go on after a write fails; WriteOutputFile then returns 0, and CloseOutputFile reports
  // the first error.
  for (uint32_t done = 0; done < records.count;) {
    const uint32_t count = std::min(kExportBlockRecords, records.count - done);
    const size_t length =
        writeBlock(records.first + size_t{done} * kSbpRecordSize, count, buffer, done == 0);
    WriteOutputFile(out, buffer, length);
    done += count;
    // gaugeStart shifts the second pass: with 1000 records, the NMEA pass moves the gauge from 0
    // to 1000 and the PLT pass from 1000 to 2000, matching SetGaugeMax(2 * count).
    ui.SetGaugePosition(gaugeStart + done);
    ui.PumpMessages();
  }
  if (!CloseOutputFile(out)) {
    report.NotMade(ui, file, out.Error());
    return false;
  }
  report.made.push_back(file);
  return true;
}

}  // namespace

bool LoadedForExport(const std::string& sbpPath, const SbpFileImage& image, Ui& ui) {
  // Only a load failure refuses the file; the other two checks just warn.
  if (image.result != kSbpLoadOk) {
    ui.AppendMemoLine(LoadFailureLine(sbpPath, image));
    return false;
  }
  if (!LooksLikeSbpLog(image.bytes.data(), image.byteCount)) {
    ui.AppendMemoLine(NotALogWarning(sbpPath));
  }
  if (image.truncated) {
    ui.AppendMemoLine("The file is larger than " + std::to_string(kMaxSbpFileBytes) +
                      " bytes: only the first " + std::to_string(kMaxSbpFileBytes) +
                      " bytes were converted.");
  }
  return true;
}

int ConvertSbpFile(const std::string& sbpPath, const std::string& baseName,
                   const GpsBabelLogOptions& gpsBabel, Ui& ui, ExportReport& report) {
  const std::string nmeaFile = baseName + ".nmea";
  GpsBabelLogOptions options = gpsBabel;
  GpsBabelLogInput converterInput;
  bool converterReady = false;
  {
    SbpFileImage image = LoadSbpFile(sbpPath);
    // image.result is non-zero here, and the caller treats that status as a failure.
    if (!LoadedForExport(sbpPath, image, ui)) return image.result;
    const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
    options.recordBytes = records.byteCount;
    // The bad count starts at zero and grows as WritePltBlock skips records without a valid time.
    exportCounters = ExportCounters{records.count, 0, 0};

    const std::unique_ptr<char[]> buffer(new char[kExportBufferBytes]);
    ui.SetGaugeMax(2 * records.count);
    ui.SetGaugePosition(0);
    const bool nmeaMade = WriteInBlocks(nmeaFile, records, buffer.get(), 0, ui, report,
                                        [](const uint8_t* block, uint32_t count, char* out, bool) {
                                          return WriteNmeaBlock(block, count, out);
                                        });
    // The PLT result is left to the report; only nmeaMade decides the GPSBabel step.
    WriteInBlocks(baseName + ".plt", records, buffer.get(), records.count, ui, report,
                  [](const uint8_t* block, uint32_t count, char* out, bool first) {
                    return WritePltBlock(block, count, out, first, &exportCounters.bad);
                  });
    if (nmeaMade) {
      converterReady = PrepareGpsBabelLogInput(baseName, records, converterInput, ui, report);
    } else {
      // Without the NMEA file, the GPX and KML files are reported as not made, so the set counts
      // as incomplete.
      report.NotMade(ui, {baseName + ".gpx", baseName + ".kml"}, nmeaFile + " was not written");
    }
  }  // the image and the buffer are released before GPSBabel runs

  if (converterReady) RunGpsBabelForLog(baseName, converterInput, options, ui, report);
  return kSbpLoadOk;
}

}  // namespace zq37
