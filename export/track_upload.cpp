/*
 * Uploads a 65536-byte image file into the track memory. It loads the file and checks its size,
 * erases all four tracks, and probes whether the watch takes 240-byte writes. It then sends the
 * image in acknowledged blocks from address 0 upward. The probe's answer is kept in the global
 * TrkUploadBlockSize, which sets the block size of this upload.
 */
#include "export/track_upload.h"

#include <algorithm>
#include <vector>

#include "export/track_erase.h"
#include "export/track_memory.h"
#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/platform.h"
#include "logdata/sbp_loader.h"

namespace zq37 {

uint16_t TrkUploadBlockSize = kTrkUploadBlockLarge;

namespace {

// Used for both an erase failure and an unacknowledged block, so both give the same memo line and
// message box.
void Fail(Ui& ui) {
  ui.AppendMemoLine("Failed to upload TRK data!");
  ui.ShowMessage("ZQ19 TRK Upload  failed!");
}

}  // namespace

TrkUploadResult UploadTrackImage(const std::string& imagePath) {
  Ui& ui = *platform.ui;
  TrkUploadResult result;
  if (activePort == nullptr) {
    ui.ShowMessage("Com port error!");
    return result;
  }
  const SbpFileImage image = LoadSbpFile(imagePath);
  if (image.result != kSbpLoadOk) {
    ui.AppendMemoLine(LoadFailureLine(imagePath, image));
    ui.ShowMessage("Load trk file(64K bin) failed!");
    result.outcome = TrkUploadOutcome::kBadFile;
    return result;
  }
  if (image.byteCount != kTrkImageSize) {
    ui.ShowMessage("Load trk file(64K bin) file size error!");
    result.outcome = TrkUploadOutcome::kBadFile;
    return result;
  }
  // Flash is written by clearing bits: a track that could not be erased
  // would end up as the old bytes ANDed with the new ones. Writing stops
  // before it starts.
  for (int t = 0; t < kTrkAreaCount; ++t) {
    const uint8_t erased = EraseTrack(t);
    // With no port, EraseTrack has shown its own message. The check after the loop then returns
    // with the outcome still kNoPort.
    if (erased == kTrkEraseNoPort) break;  // told below
    if (erased != kTrkErased) {
      ui.SetBusyCursor(false);
      Fail(ui);
      result.outcome = TrkUploadOutcome::kEraseFailed;
      return result;
    }
  }
  // The erase steps let the window handle its messages: a disconnect may
  // have run meanwhile.
  if (activePort == nullptr) {
    ui.ShowMessage("Com Port Error!");
    ui.SetBusyCursor(false);
    return result;
  }
  ui.SetBusyCursor(true);
  ResetReceive(activePort);
  ui.AppendMemoLine("Start uploading(" + std::to_string(kTrkImageSize) + " bytes)...");
  SendCommand(activePort, kMsgTrackWrite240);
  if (AwaitResponse(activePort, kMsgAck, kTrkProbeWaitCount) == 0) {
    ui.AppendMemoLine("Device extend buffer cmd supported. ");
    TrkUploadBlockSize = kTrkUploadBlockLarge;
  } else {
    ui.AppendMemoLine("Device extend buffer cmd not supported!");
    TrkUploadBlockSize = kTrkUploadBlockSmall;
  }
  ui.SetGaugeMax(kTrkImageSize);
  ui.SetGaugePosition(0);

  // Sized for the large block whatever the probe found, so either block size fits.
  std::vector<uint8_t> payload(6 + kTrkUploadBlockLarge);
  uint32_t done = 0;
  while (done < kTrkImageSize) {
    // 65536 is not a multiple of 240 or 48: after 273 blocks of 240 (or 1365 of 48), 65520 bytes
    // are sent and the last block carries 16.
    const uint32_t n = std::min<uint32_t>(TrkUploadBlockSize, kTrkImageSize - done);
    // The header is the address as u32 then the length as u16, both little-endian. Block 1 of 240
    // carries address 240 as F0 00 00 00 and length F0 00.
    for (int i = 0; i < 4; ++i) payload[i] = static_cast<uint8_t>(done >> (8 * i));
    payload[4] = static_cast<uint8_t>(n);
    payload[5] = static_cast<uint8_t>(n >> 8);
    std::copy_n(image.bytes.begin() + done, n, payload.begin() + 6);
    bool written = false;
    for (int attempt = 0; attempt < kTrkWriteAttempts && !written; ++attempt) {
      SendFrame(activePort, kMsgTrackWrite, payload.data(), static_cast<uint16_t>(n + 6));
      // Counts every send, retries included, so it can exceed the number of blocks.
      ++result.writeRequests;
      written = AwaitShortResponse(activePort, kMsgAck, kTrkWriteWaitCount) == 0;
      if (!written) ui.AppendMemoLine("Timeout:No ack");
    }
    // Stops at the first block never acknowledged. done then counts only the bytes the watch
    // confirmed.
    if (!written) break;
    done += n;
    ui.SetGaugePosition(done);
    ui.AppendMemoLine("(" + std::to_string(done) + "/" + std::to_string(kTrkImageSize) + ")");
  }
  result.bytesWritten = done;
  ui.SetGaugePosition(done);
  ui.SetBusyCursor(false);
  if (done < kTrkImageSize) {
    Fail(ui);
    result.outcome = TrkUploadOutcome::kFailed;
    return result;
  }
  result.outcome = TrkUploadOutcome::kDone;
  return result;
}

}  // namespace zq37
