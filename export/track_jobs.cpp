/*
 * Chains the track jobs. A whole download is followed by its conversion. Erasing the chosen tracks
 * is followed by a pause and a fresh download-and-convert. The erase steps leave the busy cursor
 * on, and EraseTracksAndReload turns it off last.
 */
#include "export/track_jobs.h"

#include "export/track_erase.h"
#include "link/platform.h"

namespace zq37 {

namespace {
// Lets the watch settle after its last sector erase before it is read.
constexpr uint32_t kPauseAfterEraseMs = 100;
}  // namespace

TrkDownloadJob DownloadAndConvertTracks(const TrkJobContext& context) {
  TrkDownloadJob job;
  job.download = DownloadTrackImage(context.imagePath);
  // Conversion runs only on a committed image, so it never reads a partial or older file after a
  // failed download.
  if (job.download.Succeeded()) {
    job.conversion = ConvertTrackImage(context.imagePath, context.timeText(), context.owner,
                                       *platform.ui);
  }
  return job;
}

TrkEraseJob EraseTracksAndReload(const std::array<bool, 4>& tracks, const TrkJobContext& context) {
  TrkEraseJob job;
  const TrkEraseCount count = EraseChosenTracks(tracks);
  job.chosen = count.chosen;
  job.erased = count.erased;
  if (job.chosen > 0) {
    platform.clock->SleepMs(kPauseAfterEraseMs);
    job.reload = DownloadAndConvertTracks(context);
  }
  // Runs even when nothing was chosen or erasing failed, since EraseTrack leaves the cursor on.
  platform.ui->SetBusyCursor(false);
  return job;
}

}  // namespace zq37
