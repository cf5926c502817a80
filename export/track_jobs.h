// The ZQ19 track memory's jobs as the window's buttons and zq37 run them:
// download-and-convert, and erase-then-download-again. What the front end
// shows afterwards (the point counts, the summary in its debug memo) is in
// the result.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "export/gpsbabel_track.h"
#include "export/track_convert.h"
#include "export/track_download.h"
#include "export/track_erase.h"

namespace zq37 {

struct TrkJobContext {
  std::string imagePath = "ZQ19_TRK_64KB.bin";
  // The local time as "hhmmss", asked for when the conversion starts.
  std::function<std::string()> timeText;
  TrackOwner owner;
};

struct TrkDownloadJob {
  TrkDownloadResult download;
  std::optional<TrkConvertResult> conversion;  // run after a good download

  bool Succeeded() const {
    return download.Succeeded() && conversion && conversion->EveryFileMade();
  }
};

// Downloads the image and, when it is whole, converts it.
TrkDownloadJob DownloadAndConvertTracks(const TrkJobContext& context);

struct TrkEraseJob {
  int chosen = 0;
  int erased = 0;
  std::optional<TrkDownloadJob> reload;  // when any track was chosen

  bool Succeeded() const {
    return chosen > 0 && erased == chosen && reload && reload->Succeeded();
  }
};

// Erases the chosen tracks (Track#1 is tracks[0]) and, when any was chosen,
// downloads and converts the image again after a short pause.
TrkEraseJob EraseTracksAndReload(const std::array<bool, 4>& tracks, const TrkJobContext& context);

}  // namespace zq37
