// Turning the downloaded track image into one NMEA file per track,
// "TRK<t>_<hhmmss>.NMEA" in the current working directory (t = 0 for
// Track#1 ... 3 for Track#4; the time is the local time the conversion
// started), then GPX and KML files of each track that has points. A track
// with no points gets an empty NMEA file and no GPSBabel run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "export/export_report.h"
#include "export/gpsbabel_track.h"
#include "export/output_file.h"

namespace zq37 {

// Writes `length` bytes in pieces of at most 1024 bytes and returns the sum
// of what each write took.
size_t WriteInPieces(OutputFile& file, const char* data, size_t length);

struct TrkConvertResult {
  bool loaded = false;  // the image was read and had the right size
  // The points of each track; unset for a track whose NMEA file could not
  // be written (its count on the window stays as it was).
  std::array<std::optional<uint32_t>, 4> pointCounts{};
  ExportReport report;

  bool EveryFileMade() const { return loaded && report.EveryFileMade(); }
};

// "TRK2_093015.NMEA".
std::string TrkNmeaFileName(int track, const std::string& timeText);

// Converts the image file `imagePath`; `timeText` is the local time as
// "hhmmss" (FormatTimeStamp, compact).
TrkConvertResult ConvertTrackImage(const std::string& imagePath, const std::string& timeText,
                                   const TrackOwner& owner, Ui& ui);

}  // namespace zq37
