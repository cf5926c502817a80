/*
 * Turns a 65536-byte track image file into one NMEA file per track, then runs GPSBabel on each
 * NMEA file that was written and closed. The image is loaded and its size checked first. Each
 * 16384-byte area is formatted into one shared text buffer and written in 1024-byte pieces. Every
 * file made or not made goes into the result's report, beside the point count of each track.
 */
#include "export/track_convert.h"

#include <algorithm>
#include <memory>

#include "export/track_memory.h"
#include "export/track_nmea.h"
#include "logdata/sbp_loader.h"

namespace zq37 {

namespace {
constexpr size_t kPieceBytes = 1024;
}

// The loop steps by 1024 and clips the last piece. For 2500 bytes it writes 1024, 1024 and 452.
size_t WriteInPieces(OutputFile& file, const char* data, size_t length) {
  size_t written = 0;
  for (size_t at = 0; at < length; at += kPieceBytes) {
    written += WriteOutputFile(file, data + at, std::min(kPieceBytes, length - at));
  }
  return written;
}

std::string TrkNmeaFileName(int track, const std::string& timeText) {
  return "TRK" + std::to_string(track) + "_" + timeText + ".NMEA";
}

TrkConvertResult ConvertTrackImage(const std::string& imagePath, const std::string& timeText,
                                   const TrackOwner& owner, Ui& ui) {
  TrkConvertResult result;
  {
    const SbpFileImage image = LoadSbpFile(imagePath);
    if (image.result != kSbpLoadOk) {
      ui.AppendMemoLine(LoadFailureLine(imagePath, image));
      ui.ShowMessage("Import trk file(64K bin) failed!");
      return result;
    }
    if (image.byteCount != kTrkImageSize) {
      ui.ShowMessage("Import trk file(64K bin) file size error!");
      return result;
    }
    result.loaded = true;
    const std::unique_ptr<char[]> text(new char[kTrkNmeaBufferBytes]);
    // Track t's area starts t × 16384 bytes into the image, so Track#3 (t = 2) starts at byte
    // 32768.
    for (int t = 0; t < kTrkAreaCount; ++t) {
      const std::string name = TrkNmeaFileName(t, timeText);
      uint32_t points = 0;
      const size_t length = WriteTrkNmea(image.bytes.data() + static_cast<size_t>(t) * kTrkAreaSize,
                                         kTrkAreaSize, kTrkMaxPoints, text.get(), points);
      // An empty track makes no file: an empty one would look like a track
      // that was lost.
      if (length == 0) {
        ui.AppendMemoLine("Track#" + std::to_string(t + 1) + " has no points: no file made.");
        // Zero rather than unset, so the window shows an empty track as having no points.
        result.pointCounts[t] = 0;
        continue;
      }
      OutputFile file = CreateOutputFile(name, true);
      if (!file.IsOpen()) {
        result.report.NotMade(ui, name, file.Error());
        continue;
      }
      WriteInPieces(file, text.get(), length);
      if (!CloseOutputFile(file)) {
        result.report.NotMade(ui, name, file.Error());
        continue;
      }
      result.report.made.push_back(name);
      result.pointCounts[t] = points;
      // GPSBabel runs only on a file that closed without error, so it never reads a half-written
      // track.
      RunGpsBabelForTrack(name, t, owner, ui, result.report);
    }
  }  // the image and the text are released before the closing line
  ui.AppendMemoLine("TRK To RMC/GPX/KML conversion completed.");
  return result;
}

}  // namespace zq37
