// zq37 tracks download | convert [IMAGE] | erase N... | upload [IMAGE]: the
// ZQ19 track memory, as the window's "TRK" panel handles it. download reads
// the 64 KB image into ZQ19_TRK_64KB.bin here and converts it; convert
// turns an image file into TRK<t>_<hhmmss>.NMEA files and their GPX and KML
// (no watch needed: the KML tracks are named "username_000000000_TRK_<t>");
// erase deletes the tracks numbered 1 to 4, then reads and converts the
// image again; upload writes ZQ19_TRK_64KB_X.BIN (or IMAGE) into the watch,
// replacing all four tracks. erase and upload ask first unless --yes.
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "device/connection.h"
#include "export/track_jobs.h"
#include "export/track_memory.h"
#include "export/track_upload.h"
#include "link/platform.h"
#include "link/utf8_path.h"
#include "logdata/packed_utc.h"

namespace zq37::cli {

namespace {

TrkJobContext JobContext() {
  TrkJobContext context;
  context.timeText = [] { return FormatTimeStamp(WallClockLocalTime(), false); };
  context.owner = TrackOwnerOf(connection.deviceUserName, connection.deviceSerialNo);
  return context;
}

std::string TrackList(const std::array<bool, 4>& tracks) {
  std::string list;
  for (int t = 0; t < 4; ++t) {
    if (tracks[t]) list += (list.empty() ? "Track#" : ", Track#") + std::to_string(t + 1);
  }
  return list;
}

// The points of each track's table that are looked at before an upload:
// enough that another kind of file of the same size never passes.
constexpr uint32_t kCheckedPoints = 16;

// The tracks an image holds, or -1 when it does not look like a track
// memory: each area's table begins with points of a real time, up to the
// time word that ends it (0 or erased).
int TracksInImage(const std::vector<uint8_t>& image) {
  int tracks = 0;
  for (int t = 0; t < kTrkAreaCount; ++t) {
    const uint8_t* area = image.data() + static_cast<size_t>(t) * kTrkAreaSize;
    for (uint32_t p = 0; p < kCheckedPoints; ++p) {
      const uint32_t utc = DecodeTrkPoint(area + static_cast<size_t>(p) * kTrkPointSize).utc;
      if (EndsTrack(utc)) break;
      UtcFields fields;
      if (DecodePackedUtc(utc, fields) != kUtcValid) return -1;
      if (p == 0) ++tracks;
    }
  }
  return tracks;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Why the file at path cannot be uploaded (it is missing, not a 64 KiB
// image, or not a track memory), or "" when it can: checked before the
// watch is woken, so that a wrong file never gets as far as the question
// that replaces all four tracks.
std::string UploadImageProblem(const std::string& path) {
  std::error_code error;
  const std::filesystem::path file = PathFromUtf8(path);
  if (!std::filesystem::exists(file, error)) {
    return path + ": no such file. Give the image to upload (zq37 tracks upload IMAGE); "
                  "nothing was sent to the watch.";
  }
  const std::uintmax_t size =
      std::filesystem::is_regular_file(file, error) ? std::filesystem::file_size(file, error) : 0;
  if (error || size != kTrkImageSize) {
    return path + " is not a track image: an image is a file of exactly " +
           std::to_string(kTrkImageSize) + " bytes (64 KiB), as tracks download writes it; "
           "nothing was sent to the watch.";
  }
  if (TracksInImage(FileBytes(path)) < 0) {
    return path + " is not a track image: its track tables do not begin with points of a "
                  "real time, nor are they erased (is it another kind of file?); nothing was "
                  "sent to the watch.";
  }
  return {};
}

}  // namespace

int RunTracks(Ui& ui, WatchSession& session, const std::vector<std::string>& operands) {
  if (operands.empty()) return UsageError("tracks needs download, convert, erase or upload");
  const std::string& verb = operands[0];
  const std::vector<std::string> rest(operands.begin() + 1, operands.end());
  std::array<bool, 4> tracks{};
  if (verb == "erase") {
    if (rest.empty()) return UsageError("tracks erase needs the track numbers (1 to 4)");
    for (const std::string& t : rest) {
      if (t.size() != 1 || t[0] < '1' || t[0] > '4') {
        return UsageError("tracks are numbered 1 to 4, not '" + t + "'");
      }
      tracks[t[0] - '1'] = true;
    }
  } else if (verb == "convert" || verb == "upload") {
    if (rest.size() > 1) return UsageError("tracks " + verb + " takes one image file at most");
  } else if (verb == "download") {
    if (!rest.empty()) return UsageError("unexpected argument '" + rest[0] + "' for tracks download");
  } else {
    return UsageError("unknown tracks action '" + verb + "' (download, convert, erase or upload)");
  }

  if (verb == "convert") {
    const std::string image = rest.empty() ? kTrkImageFile : rest[0];
    const TrkConvertResult result = ConvertTrackImage(image, JobContext().timeText(),
                                                      TrackOwner{}, ui);
    return result.EveryFileMade() ? 0 : 1;
  }

  if (verb == "upload") {
    const std::string problem = UploadImageProblem(rest.empty() ? kTrkUploadFile : rest[0]);
    if (!problem.empty()) {
      ui.ShowMessage(problem);
      return 1;
    }
  }

  if (!session.Connect()) return 1;
  bool done = false;
  if (verb == "download") {
    done = DownloadAndConvertTracks(JobContext()).Succeeded();
  } else if (verb == "erase") {
    if (platform.ui->AskYesNo("Delete " + TrackList(tracks) + "?")) {
      done = EraseTracksAndReload(tracks, JobContext()).Succeeded();
    }
  } else {
    const std::string image = rest.empty() ? kTrkUploadFile : rest[0];
    if (platform.ui->AskYesNo("Replace all four tracks in the watch with " + image + "?")) {
      done = UploadTrackImage(image).Succeeded();
      if (done) {
        const int held = TracksInImage(FileBytes(image));
        ui.AppendMemoLine("Upload done: " + std::to_string(kTrkImageSize) + " bytes, " +
                          std::to_string(held) + (held == 1 ? " track." : " tracks."));
      }
    }
  }
  session.Disconnect();
  return done ? 0 : 1;
}

}  // namespace zq37::cli
