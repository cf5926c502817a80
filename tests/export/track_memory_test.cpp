// The ZQ19 track memory against the simulated watch, on the virtual clock,
// in a scratch working directory: download and conversion, erase, upload,
// and what the user is told when something goes wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/track_erase.h"
#include "export/track_jobs.h"
#include "export/track_memory.h"
#include "export/track_upload.h"
#include "link/com_port.h"
#include "link/message_ids.h"
#include "sim/packed_utc.h"
#include "tests/export/scratch_folder.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Bytes = std::vector<uint8_t>;

// A stand-in GPSBabel: logs its arguments to babel.log beside the outputs
// and writes, after -F, a KML with one unnamed track (as GPSBabel does from
// NMEA) or a GPX.
constexpr const char* kStandInGpsBabel = R"(
echo "$*" >> ../babel.log
out=; prev=
for a in "$@"; do [ "$prev" = -F ] && out=$a; prev=$a; done
case "$out" in
  *.kml) printf '<?xml version="1.0"?>\n<kml>\n<Document>\n<Folder>\n<name>Tracks</name>\n<Folder>\n<snippet/>\n</Folder>\n</Folder>\n</Document>\n</kml>\n' > "$out" ;;
  *) echo '<gpx/>' > "$out" ;;
esac)";

// A fixed context for every job: the time stamp helper always answers "093015", which becomes the
// suffix of each output name (TRK0_093015.NMEA), and the owner "kim", 12345 reappears in the KML
// track name as kim_000012345_TRK_n.
const TrkJobContext kContext{kTrkImageFile, [] { return std::string("093015"); },
                             TrackOwner{"kim", 12345}};

// Writes one 16-byte point at `at`: the time word little-endian in bytes 0-3, the latitude
// little-endian in bytes 4-7, zeros in 8-11, then bytes 12-15. The latitude is cast to uint32_t
// before shifting so a negative value such as -5000000 yields its two's-complement bytes.
void PutPoint(Bytes& image, uint32_t at, uint32_t utc, int32_t lat) {
  for (int i = 0; i < 4; ++i) {
    image[at + i] = static_cast<uint8_t>(utc >> (8 * i));
    image[at + 4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(lat) >> (8 * i));
    image[at + 8 + i] = 0;
  }
  image[at + 12] = 0xE8;  // 1000: altitude 0
  image[at + 13] = 0x03;
  image[at + 14] = 90;
  image[at + 15] = 20;
}

// Track#1: 1001 points; Track#2 erased; Track#3: three points, then a time
// word 0; Track#4 starts with a time word 0.
Bytes TestImage() {
  // All 0xFF, as erased memory reads; only the points written below differ from it.
  Bytes image(kTrkImageSize, 0xFF);
  const uint32_t start = sim::PackUtc({2013, 8, 17, 9, 0, 0});
  // Track#1 from address 0: the time cycles through one minute and the latitude rises by one
  // ten-millionth per point, so no two neighbouring points are equal.
  for (uint32_t i = 0; i < 1001; ++i) PutPoint(image, i * 16, start + (i % 60), 360000000 + i);
  for (uint32_t i = 0; i < 3; ++i) PutPoint(image, 2 * kTrkAreaSize + i * 16, start, -5000000);
  // Offset 48 is the fourth 16-byte slot of the third area, so its time word 0 ends Track#3 after
  // three points; the second address is the first word of the fourth area.
  for (uint32_t at : {2 * kTrkAreaSize + 48, 3 * kTrkAreaSize}) {
    image[at] = image[at + 1] = image[at + 2] = image[at + 3] = 0;
  }
  return image;
}

class TrackMemory : public test::ScratchFolder {
 protected:
  void SetUp() override {
    test::ScratchFolder::SetUp();
    UseStandInGpsBabel(kStandInGpsBabel);
    // The real naming helper, found on PATH.
    setenv("PATH",
           (std::filesystem::path(ZQ37_NAMING_PROGRAM).parent_path().string() + ":" +
            std::getenv("PATH"))
               .c_str(),
           1);
    TrkUploadBlockSize = kTrkUploadBlockLarge;
  }
  void TearDown() override {
    // The simulated link is destroyed before the base class restores PATH and the working
    // directory and removes the folder.
    link_.reset();
    test::ScratchFolder::TearDown();
  }
  // An empty config gets the test image as track memory; the old link is reset before the new one
  // is built, so two links never exist together.
  void Plug(sim::WatchConfig config = {}) {
    if (!config.trackImage) config.trackImage = TestImage();
    link_.reset();
    link_ = std::make_unique<test::SimulatedLink>(std::move(config));
  }
  test::RecordingUi& Ui() { return link_->ui; }

  // The requests of one id, each as its payload.
  std::vector<Bytes> Sent(uint8_t id) {
    // Keeps the requests whose byte 4 is `id`, dropping the five leading and four trailing bytes
    // of each frame, in the order they were sent.
    std::vector<Bytes> payloads;
    for (const Bytes& r : link_->watch->Requests()) {
      if (r[4] == id) payloads.emplace_back(r.begin() + 5, r.end() - 4);
    }
    return payloads;
  }
  static uint32_t Address(const Bytes& payload) {
    // payload[3] is widened to uint32_t before the 24-bit shift so a set high bit does not land in
    // an int's sign bit.
    return payload[0] | payload[1] << 8 | payload[2] << 16 | uint32_t{payload[3]} << 24;
  }
  std::vector<uint32_t> ErasedSectors() {
    std::vector<uint32_t> sectors;
    for (const Bytes& p : Sent(kMsgTrackErase)) sectors.push_back(Address(p));
    return sectors;
  }
  static Bytes FileBytes(const std::string& name) {
    const std::string text = ReadFile(name);
    return Bytes(text.begin(), text.end());
  }
  static size_t Lines(const std::string& name) {
    const std::string text = ReadFile(name);
    // Counts newline characters, so a last line without one is not counted.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  std::unique_ptr<test::SimulatedLink> link_;
};

TEST_F(TrackMemory, DownloadWritesTheImageAndConvertsEachTrack) {
  Plug();
  const TrkDownloadJob job = DownloadAndConvertTracks(kContext);

  ASSERT_TRUE(job.Succeeded()) << ::testing::PrintToString(Ui().events);
  EXPECT_EQ(FileBytes(kTrkImageFile), TestImage());
  // Blocks of 4096 bytes from address 0; where two blocks read the same
  // (erased memory), the second is asked for again, shorter, so that an
  // answer sent twice could never pass for it.
  const std::vector<Bytes> reads = Sent(kMsgReadMemory);
  // 65536 bytes in 4096-byte blocks is sixteen requests at least; re-asked blocks add more.
  ASSERT_GE(reads.size(), 16u);
  EXPECT_EQ(Address(reads[0]), 0u);
  for (size_t r = 0; r < reads.size(); ++r) {
    // Bytes 4 and 5 of a read payload are the requested length, little-endian.
    EXPECT_LE(reads[r][4] | reads[r][5] << 8, 4096) << r;
    if (r > 0) {
      // The addresses never go backwards: a block is only ever re-asked, never an earlier one.
      EXPECT_GE(Address(reads[r]), Address(reads[r - 1])) << r;
    }
  }
  EXPECT_EQ(Address(reads[1]), 4096u);  // the first two blocks differ
  // Track#1 counts 1000 of the 1001 points written; Track#2 is erased memory and Track#4 begins
  // with time word 0, so both count 0.
  EXPECT_THAT(job.conversion->pointCounts, ElementsAre(1000u, 0u, 3u, 0u));
  EXPECT_EQ(Lines("TRK0_093015.NMEA"), 2000u);  // the 1001st point is never read
  // An empty track makes no file.
  EXPECT_FALSE(std::filesystem::exists("TRK1_093015.NMEA"));
  // Three points, two sentences each (GGA and RMC), give six lines; the same ratio gives 2000
  // lines for 1000 points.
  EXPECT_EQ(Lines("TRK2_093015.NMEA"), 6u);
  EXPECT_THAT(ReadFile("TRK2_093015.NMEA"), StartsWith("$GPGGA,090000,0030.0000,S,"));
  EXPECT_FALSE(std::filesystem::exists("TRK3_093015.NMEA"));
  // GPSBabel runs only for the tracks with points, with the file names whole.
  EXPECT_EQ(ReadFile("babel.log"),
            "-t -i nmea -f TRK0_093015.NMEA -o gpx -F TRK0_093015.NMEA.gpx\n"
            "-t -i nmea -f TRK0_093015.NMEA -o "
            "kml,lines=1,points=0,line_width=4,line_color=A000A000,floating=0 -F "
            "TRK0_093015.NMEA.kml\n"
            "-t -i nmea -f TRK2_093015.NMEA -o gpx -F TRK2_093015.NMEA.gpx\n"
            "-t -i nmea -f TRK2_093015.NMEA -o "
            "kml,lines=1,points=0,line_width=4,line_color=A000A000,floating=0 -F "
            "TRK2_093015.NMEA.kml\n");
  // The naming helper names the KML track from the owner: user name, id padded to nine digits, TRK
  // and the zero-based track index.
  EXPECT_THAT(ReadFile("TRK2_093015.NMEA.kml"), HasSubstr("<name>kim_000012345_TRK_2</name>"));

  // Four download lines (dots, start, summary, success) then nine conversion lines.
  ASSERT_EQ(Ui().memoLines.size(), 13u) << ::testing::PrintToString(Ui().memoLines);
  EXPECT_EQ(Ui().memoLines[0], ".........");
  EXPECT_EQ(Ui().memoLines[1], "Start downloading(65536 bytes)...");
  EXPECT_THAT(Ui().memoLines[2], StartsWith("===Summary===\r\n65KB,"));
  EXPECT_THAT(Ui().memoLines[2], HasSubstr(",rty0,Ecks=0,Ea0=0,Elen=0 cum="));
  EXPECT_EQ(Ui().memoLines[3], "Tracks downloaded successfully (ZQ19_TRK_64KB.bin).");
  EXPECT_THAT(std::vector<std::string>(Ui().memoLines.begin() + 4, Ui().memoLines.end()),
              ElementsAre("--> TRK0_093015.NMEA created.", "--> TRK0_093015.NMEA.gpx created ",
                          "--> TRK0_093015.NMEA.kml created ",
                          "Track#2 has no points: no file made.", "--> TRK2_093015.NMEA created.",
                          "--> TRK2_093015.NMEA.gpx created ", "--> TRK2_093015.NMEA.kml created ",
                          "Track#4 has no points: no file made.",
                          "TRK To RMC/GPX/KML conversion completed."));
  EXPECT_TRUE(Ui().messages.empty());
  EXPECT_FALSE(Ui().busy);
  EXPECT_EQ(Ui().gaugeTag, 1);
}

TEST_F(TrackMemory, HostileUserNameReachesTheNamingHelperAsOneWordAndRunsNothing) {
  Plug();
  TrkJobContext context = kContext;
  // Quotes, semicolons, command substitutions, backticks, redirection characters, a control byte
  // and a slash, all in one name.
  context.owner.userName = "a b\"; touch pwned; $(touch pwned2) `touch pwned3` <&>\x01/";
  ASSERT_TRUE(DownloadAndConvertTracks(context).Succeeded()) << ::testing::PrintToString(Ui().events);
  // The quote and < & > come out as XML entities; the control byte and slash each become "_",
  // followed by the "_" separator before the id, hence "___".
  EXPECT_THAT(ReadFile("TRK0_093015.NMEA.kml"),
              HasSubstr("<name>a b&quot;; touch pwned; $(touch pwned2) `touch pwned3` "
                        "&lt;&amp;&gt;___000012345_TRK_0</name>"));
  // None of the shell fragments ran: no file of those names appears in the working directory.
  for (const char* file : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(Exists(file)) << file;
}

TEST_F(TrackMemory, FailedDownloadLeavesTheEarlierImageWholeAndKeepsWhatArrived) {
  struct Case {
    const char* what;
    sim::SimFaults faults;
    std::vector<std::string> lines;  // after "Start downloading", the summary as "summary"
  };
  sim::SimFaults silentAfterThree;
  // Three blocks arrive before the watch stops answering; 3 × 4096 = 12288 bytes end up in the
  // partial file.
  silentAfterThree.stallAfter = 3;
  sim::SimFaults wrongLengthForEver;
  // From the second answer on, every answer has a wrong length; the block at 4096 (00001000h) is
  // tried four times and only the first block is kept.
  wrongLengthForEver.wrongLength = 2;
  wrongLengthForEver.wrongLengthCount = 1000;
  const Case cases[] = {
      {"the watch falls silent",
       silentAfterThree,
       {"Timeout:No ack,retry..0", "Timeout:No ack,retry..0", "Timeout:No ack,retry..0",
        "Timeout:No ack,retry..0", "summary", "Failed to download TRK data!",
        "ZQ19_TRK_64KB.bin.partial keeps 12288 of the 65536 bytes of the track memory. "
        "ZQ19_TRK_64KB.bin is left as it was."}},
      {"a block always answered with a wrong length",
       wrongLengthForEver,
       {"summary", "Block at 00001000h answered with a wrong length 4 times!",
        "Failed to download TRK data!",
        "ZQ19_TRK_64KB.bin.partial keeps 4096 of the 65536 bytes of the track memory. "
        "ZQ19_TRK_64KB.bin is left as it was."}},
  };
  for (const Case& c : cases) {
    // An earlier image of 0x5A bytes, distinct from the test image, shows whether the failed
    // download touched it.
    const Bytes older(kTrkImageSize, 0x5A);
    WriteFile(kTrkImageFile, older);
    sim::WatchConfig config;
    config.faults = c.faults;
    Plug(config);
    const TrkDownloadJob job = DownloadAndConvertTracks(kContext);
    EXPECT_EQ(job.download.outcome, TrkDownloadOutcome::kFailed) << c.what;
    EXPECT_FALSE(job.conversion) << c.what;
    EXPECT_EQ(FileBytes(kTrkImageFile), older) << c.what;
    // No temporary file, no NMEA; the blocks that came are kept apart.
    EXPECT_THAT(Names(), ElementsAre(kTrkImageFile, std::string(kTrkImageFile) + ".partial"))
        << c.what;
    const Bytes partial = FileBytes(std::string(kTrkImageFile) + ".partial");
    // The partial file holds whole blocks only and is a prefix of the test image: only blocks that
    // really arrived are kept.
    EXPECT_TRUE(!partial.empty() && partial.size() % kTrkBlockSize == 0 &&
                std::equal(partial.begin(), partial.end(), TestImage().begin()))
        << c.what;
    // Removed so the next case's Names() check sees just the image and its own partial file.
    std::filesystem::remove(std::string(kTrkImageFile) + ".partial");
    // The first two memo lines (dots and "Start downloading") are skipped; the summary's figures
    // vary, so it is compared as "summary".
    std::vector<std::string> lines(Ui().memoLines.begin() + 2, Ui().memoLines.end());
    for (std::string& line : lines) {
      // rfind with position 0 only matches at the start, so this is a starts-with test.
      if (line.rfind("===Summary===\r\n", 0) == 0) line = "summary";
    }
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_THAT(Ui().messages, ElementsAre("ZQ19 TRK Download failed!")) << c.what;
  }
}

TEST_F(TrackMemory, LateAndDoubledBlockAnswersLeaveTheImageExact) {
  // Sixteen blocks, one request each; a block wait gives up after about
  // 350 ms. Many blocks of the image read the same (erased memory), which is
  // what makes a late answer hard to tell from the next block's own.
  struct Case {
    const char* what;
    uint32_t lateRequest, lateMs, doubleRequest;
  };
  const Case cases[] = {
      {"first block late", 1, 500, 0},
      {"middle block late", 8, 500, 0},
      {"last block late", 16, 500, 0},
      {"late past two more blocks", 5, 1200, 0},
      {"a block answered twice", 9, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::WatchConfig config;
    // lateRequest is the number of the request answered late, by lateAnswerMs; doubleRequest is
    // the one answered twice; 0 leaves that fault off.
    config.faults.lateRequest = c.lateRequest;
    config.faults.lateAnswerMs = c.lateMs;
    config.faults.doubleRequest = c.doubleRequest;
    Plug(config);
    ASSERT_TRUE(DownloadAndConvertTracks(kContext).download.Succeeded());
    EXPECT_EQ(FileBytes(kTrkImageFile), TestImage());
  }
}

TEST_F(TrackMemory, OneWrongLengthAnswerIsAskedForAgain) {
  sim::WatchConfig config;
  config.faults.wrongLength = 5;
  Plug(config);
  EXPECT_TRUE(DownloadAndConvertTracks(kContext).download.Succeeded());
  // The fifth block (answer 5) is asked for again at once.
  EXPECT_EQ(Address(Sent(kMsgReadMemory)[4]), 4 * 4096u);
  EXPECT_EQ(Address(Sent(kMsgReadMemory)[5]), 4 * 4096u);
  EXPECT_EQ(FileBytes(kTrkImageFile), TestImage());
}

TEST_F(TrackMemory, ErasingTracksOneAndThreeErasesTheirSectorsThenReadsAgain) {
  Plug();
  // Tracks 1 and 3 chosen, so two tracks are counted.
  const TrkEraseJob job = EraseTracksAndReload({true, false, true, false}, kContext);

  EXPECT_EQ(job.chosen, 2);
  // Each track area is four 4096-byte sectors: Track 1 spans 0-12288 and Track 3 starts at 2 ×
  // 16384 = 32768.
  EXPECT_THAT(ErasedSectors(),
              ElementsAre(0u, 4096u, 8192u, 12288u, 32768u, 36864u, 40960u, 45056u));
  ASSERT_TRUE(job.reload && job.reload->Succeeded());
  EXPECT_EQ(Address(Sent(kMsgReadMemory).front()), 0u);
  Bytes expected = TestImage();
  // After the erase the two chosen areas read 0xFF again; the reload must match this exactly.
  std::fill(expected.begin(), expected.begin() + kTrkAreaSize, 0xFF);
  std::fill(expected.begin() + 2 * kTrkAreaSize, expected.begin() + 3 * kTrkAreaSize, 0xFF);
  EXPECT_EQ(FileBytes(kTrkImageFile), expected);
  // Track 2 was already erased and Track 4 starts with time word 0, so no area has points left.
  EXPECT_THAT(job.reload->conversion->pointCounts, ElementsAre(0u, 0u, 0u, 0u));
  EXPECT_EQ(Ui().memoLines[0], "Track 1 deleted.");
  EXPECT_EQ(Ui().memoLines[1], "Track 3 deleted.");
  EXPECT_FALSE(Ui().busy);
}

TEST_F(TrackMemory, ErasingWithNoTrackChosenSendsNothing) {
  Plug();
  const TrkEraseJob job = EraseTracksAndReload({false, false, false, false}, kContext);
  // Nothing chosen: no reload, no request to the watch and no UI event.
  EXPECT_EQ(job.chosen, 0);
  EXPECT_FALSE(job.reload);
  EXPECT_TRUE(link_->watch->Requests().empty());
  EXPECT_TRUE(Ui().events.empty());
}

TEST_F(TrackMemory, UnacknowledgedEraseIsToldAndNotLogged) {
  sim::WatchConfig config;
  // With only two answers, the sectors at 16384 and 20480 are acknowledged and the one at 24576 is
  // sent three times before giving up.
  config.faults.stallAfter = 2;  // the second sector's acknowledgement is the last
  Plug(config);
  // Index 1 is the second track, whose area starts at 16384.
  EXPECT_EQ(EraseTrack(1), kTrkEraseNotAcknowledged);
  EXPECT_THAT(ErasedSectors(), ElementsAre(16384u, 20480u, 24576u, 24576u, 24576u));
  EXPECT_THAT(Ui().messages, ElementsAre(" Erase Track:No ack!,retry failed "));
  // The failure shows in a message box only; no "Track n deleted." line is logged.
  EXPECT_TRUE(Ui().memoLines.empty());
}

TEST_F(TrackMemory, UploadWritesTheWholeImageInBlocksTheProbeChooses) {
  struct Case {
    bool probeAnswered;
    size_t writes;
    uint16_t blockSize;
    const char* probeLine;
  };
  // 65536 = 273 × 240 + 16 gives 274 writes; 65536 = 1365 × 48 + 16 gives 1366; either way the
  // last write carries 16 bytes.
  for (const Case& c : {Case{true, 274, 240, "Device extend buffer cmd supported. "},
                        Case{false, 1366, 48, "Device extend buffer cmd not supported!"}}) {
    Bytes image(kTrkImageSize);
    // Bytes that vary with address and page, so a block written to the wrong place shows in the
    // comparison.
    for (uint32_t i = 0; i < kTrkImageSize; ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 256);
    WriteFile(kTrkUploadFile, image);
    sim::WatchConfig config;
    config.trackWrite240 = c.probeAnswered;
    Plug(config);
    const TrkUploadResult result = UploadTrackImage(kTrkUploadFile);

    EXPECT_TRUE(result.Succeeded()) << c.blockSize;
    EXPECT_EQ(TrkUploadBlockSize, c.blockSize);
    // The whole memory is erased first, sixteen 4096-byte sectors.
    EXPECT_EQ(ErasedSectors().size(), 16u);
    const std::vector<Bytes> writes = Sent(kMsgTrackWrite);
    ASSERT_EQ(writes.size(), c.writes);
    for (size_t w = 0; w < writes.size(); ++w) {
      const uint32_t length = w + 1 < writes.size() ? c.blockSize : 16;
      ASSERT_EQ(Address(writes[w]), w * c.blockSize);
      ASSERT_EQ(uint32_t(writes[w][4] | writes[w][5] << 8), length);
      // Each write payload is a 4-byte address, a 2-byte length and the data.
      ASSERT_EQ(writes[w].size(), 6 + length);
    }
    EXPECT_EQ(link_->watch->TrackImage(), image) << c.blockSize;
    EXPECT_EQ(Ui().memoLines[0], "Start uploading(65536 bytes)...");
    EXPECT_EQ(Ui().memoLines[1], c.probeLine);
    // The start and probe lines, then one progress line per write, ending at (65536/65536).
    EXPECT_EQ(Ui().memoLines.size(), 2 + c.writes);
    EXPECT_EQ(Ui().memoLines.back(), "(65536/65536)");
    EXPECT_TRUE(Ui().messages.empty());
    EXPECT_FALSE(Ui().busy);
  }
}

TEST_F(TrackMemory, UnacknowledgedWriteStopsTheUpload) {
  WriteFile(kTrkUploadFile, Bytes(kTrkImageSize, 0x11));
  sim::WatchConfig config;
  config.faults.stallAfter = 16 + 1 + 2;  // 16 erases, the probe, two writes
  Plug(config);
  const TrkUploadResult result = UploadTrackImage(kTrkUploadFile);
  EXPECT_EQ(result.outcome, TrkUploadOutcome::kFailed);
  // Two acknowledged writes of 240 bytes give 480.
  EXPECT_EQ(result.bytesWritten, 480u);
  // Two acknowledged writes plus four attempts at the third, matching the four timeout lines.
  EXPECT_EQ(Sent(kMsgTrackWrite).size(), 2u + 4u);
  const std::vector<std::string>& lines = Ui().memoLines;
  EXPECT_THAT(std::vector<std::string>(lines.end() - 5, lines.end()),
              ElementsAre("Timeout:No ack", "Timeout:No ack", "Timeout:No ack", "Timeout:No ack",
                          "Failed to upload TRK data!"));
  EXPECT_THAT(Ui().messages, ElementsAre("ZQ19 TRK Upload  failed!"));
}

TEST_F(TrackMemory, BadImageFilesAndNoPortAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    std::optional<Bytes> file;  // unset: no file
    bool port;
    std::string uploadBox;
    std::string convertBox;
  };
  // Only exactly 65536 bytes is accepted; one byte fewer or more is a size error, and a missing or
  // empty file fails to load.
  const Case cases[] = {
      {"no file", std::nullopt, true, "Load trk file(64K bin) failed!",
       "Import trk file(64K bin) failed!"},
      {"empty file", Bytes{}, true, "Load trk file(64K bin) failed!",
       "Import trk file(64K bin) failed!"},
      {"short file", Bytes(65535, 0xFF), true, "Load trk file(64K bin) file size error!",
       "Import trk file(64K bin) file size error!"},
      {"long file", Bytes(65537, 0xFF), true, "Load trk file(64K bin) file size error!",
       "Import trk file(64K bin) file size error!"},
      {"no port", Bytes(65536, 0xFF), false, "Com port error!", ""},
  };
  for (const Case& c : cases) {
    // Both files are removed first so the "no file" case really has none.
    std::filesystem::remove(kTrkUploadFile);
    std::filesystem::remove(kTrkImageFile);
    if (c.file) {
      WriteFile(kTrkUploadFile, *c.file);
      WriteFile(kTrkImageFile, *c.file);
    }
    Plug();
    if (!c.port) {
      // Closing the global port and clearing activePort makes every job find no port.
      CloseComPort(activePort);
      activePort = nullptr;
    }
    EXPECT_FALSE(UploadTrackImage(kTrkUploadFile).Succeeded()) << c.what;
    EXPECT_EQ(Ui().messages.back(), c.uploadBox) << c.what;
    EXPECT_TRUE(link_->watch->Requests().empty()) << c.what;
    if (c.port) {
      // Conversion only reads the file and needs no port, so it is checked in the cases with a
      // port.
      EXPECT_FALSE(ConvertTrackImage(kTrkImageFile, "093015", kContext.owner, Ui()).loaded);
      EXPECT_EQ(Ui().messages.back(), c.convertBox) << c.what;
    } else {
      // Download and erase each refuse with their own message box text.
      EXPECT_FALSE(DownloadAndConvertTracks(kContext).download.Succeeded());
      EXPECT_EQ(Ui().messages.back(), "Com Port Error!");
      EXPECT_EQ(EraseTracksAndReload({true, true, true, true}, kContext).chosen, 0);
      EXPECT_EQ(Ui().messages.back(), "Com port error!");
    }
    EXPECT_FALSE(Exists("TRK0_093015.NMEA")) << c.what;
  }
}

TEST_F(TrackMemory, ConverterAndNamingHelperFailuresAreReported) {
  Plug();
  ASSERT_TRUE(DownloadAndConvertTracks(kContext).download.Succeeded());
  // GPSBabel that fails, and no naming helper to be found.
  UseStandInGpsBabel("case \"$*\" in *gpx*) echo 'no such format' >&2; exit 1 ;; esac\n" +
                     std::string(kStandInGpsBabel));
  // A fresh recorder so only this conversion's lines are compared.
  Ui() = test::RecordingUi();
  const TrkConvertResult result =
      ConvertTrackImage(kTrkImageFile, "101010", kContext.owner, Ui());
  // A failed file is reported on its own line and the remaining files are still made, but the
  // result does not count as complete.
  EXPECT_FALSE(result.EveryFileMade());
  EXPECT_THAT(Ui().memoLines,
              ElementsAre(
                  "--> TRK0_101010.NMEA created.",
                  "TRK0_101010.NMEA.gpx not made: gpsbabel failed with exit status 1: no such format",
                  "--> TRK0_101010.NMEA.kml created ",
                  "TRK0_101010.NMEA.kml track not named: sed_kml_gpsname could not be started (No "
                  "such file or directory); it comes with ZQ37 Utility: reinstall it",
                  "Track#2 has no points: no file made.", "--> TRK2_101010.NMEA created.",
                  "TRK2_101010.NMEA.gpx not made: gpsbabel failed with exit status 1: no such format",
                  "--> TRK2_101010.NMEA.kml created ",
                  "TRK2_101010.NMEA.kml track not named: sed_kml_gpsname could not be started (No "
                  "such file or directory); it comes with ZQ37 Utility: reinstall it",
                  "Track#4 has no points: no file made.",
                  "TRK To RMC/GPX/KML conversion completed."));
}

}  // namespace
}  // namespace zq37
