// The four points of interest: their texts, and the download, upload and
// delete of chosen slots on the simulated watch.
#include "device/points_of_interest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<uint8_t>;

// Slot choices in slot order; kNoSlot is used to show that nothing is sent or logged when no slot
// is chosen.
constexpr PoiSlotChoice kAllSlots = {true, true, true, true};
constexpr PoiSlotChoice kNoSlot = {false, false, false, false};

// Points are stored as integers in units of 1e-7 degree and printed with one sign in front, so
// -5000000 shows as -0.5000000; INT32_MIN still prints its full magnitude, which an int32 cannot
// hold as a positive value.
TEST(PoiText, CoordinatesHaveOneSignAndSevenDecimals) {
  EXPECT_EQ(PointText({250619373, 1216457805}), "25.0619373,121.6457805");
  EXPECT_EQ(PointText({-5000000, -1234567890}), "-0.5000000,-123.4567890");
  EXPECT_EQ(PointText({0, 0}), "0.0000000,0.0000000");
  EXPECT_EQ(CoordinateText(-335012345), "-33.5012345");
  EXPECT_EQ(CoordinateText(INT32_MIN), "-214.7483648");
}

// Only two fields are accepted, each with at most seven decimals and digits after any dot,
// latitude within -90 to 90 and longitude within -180 to 180, both bounds included; spaces around
// each number are allowed, so " -33.5 , 18 " gives -335000000 and 180000000.
TEST(PoiText, ParsingTakesOnlyAPointWithinTheGlobe) {
  struct Case {
    const char* text;
    std::optional<std::pair<int32_t, int32_t>> point;
  };
  const Case cases[] = {
      {"25.0619373,121.6457805", std::pair{250619373, 1216457805}},
      {" -33.5 , 18 ", std::pair{-335000000, 180000000}},
      {"-90,180", std::pair{-900000000, 1800000000}},
      {"0,0", std::pair{0, 0}},
      {"", std::nullopt},
      {"25.0619373", std::nullopt},
      {"north,east", std::nullopt},
      {"90.0000001,0", std::nullopt},
      {"0,-180.0000001", std::nullopt},
      {"1.23456789,0", std::nullopt},  // finer than the watch keeps
      {"1.,2", std::nullopt},
      {"--1,2", std::nullopt},
      {"1,2,3", std::nullopt},
      {"99999999999999999999,0", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PoiPoint> p = ParsePointText(c.text);
    // Presence is checked first, so a rejected text fails here before its fields are read.
    ASSERT_EQ(p.has_value(), c.point.has_value()) << c.text;
    if (p) {
      EXPECT_EQ(p->lat, c.point->first) << c.text;
      EXPECT_EQ(p->lon, c.point->second) << c.text;
    }
  }
}

TEST(PoiMap, TheSecondBoxOpensTheFixedPoint) {
  EXPECT_EQ(FixedPoiMapLink("https://maps.example.com"),
            "https://maps.example.com/maps?q=25.0619373,121.6457805&spn=0.05636,0.011996&t=k  ");
}

// Only the chosen slots are asked for and written, in slot order, each point also going to the
// memo; the slot left unchosen keeps its text.
TEST(PoiExchanges, DownloadFillsTheChosenSlots) {
  test::SimulatedLink link;
  PoiSlotTexts texts = {"", "keep me", "", ""};
  EXPECT_EQ(DownloadPois({true, false, true, true}, texts), kPoiDone);
  EXPECT_THAT(link.ui.memoLines,
              ElementsAre("36.0131000,-5.6098000", "36.0052000,-5.6205000", "0.0000000,0.0000000"));
  EXPECT_THAT(texts, ElementsAre("36.0131000,-5.6098000", "keep me", "36.0052000,-5.6205000",
                                 "0.0000000,0.0000000"));
  // Slot 2 (the third) is asked for with the ready-made 10-byte frame.
  ASSERT_EQ(link.watch->Requests().size(), 3u);
  EXPECT_EQ(link.watch->Requests()[1],
            (Bytes{0xA0, 0xA2, 0x02, 0x00, 0x30, 0x02, 0x32, 0x00, 0xB0, 0xB3}));
}

// The first request's answer is delayed past its wait; two delays are tried, and in both the stale
// answer must be dropped so that slots 2 to 4 each get their own point.
TEST(PoiExchanges, ALateAnswerIsNeverTakenForTheNextSlot) {
  // Slot 1's answer comes after its wait gave up: it is dropped before slot
  // 2 is asked for, and every slot gets its own answer (or none).
  for (const uint32_t lateMs : {2500u, 3500u}) {
    SCOPED_TRACE(lateMs);
    sim::WatchConfig c;
    c.faults.lateRequest = 1;
    c.faults.lateAnswerMs = lateMs;
    test::SimulatedLink link(c);
    PoiSlotTexts texts;
    // One failed slot makes the whole download return kPoiSlotFailed, but the slots after it are
    // still fetched.
    EXPECT_EQ(DownloadPois(kAllSlots, texts), kPoiSlotFailed);
    EXPECT_THAT(link.ui.memoLines,
                ElementsAre("POI#1 download or null failed.", "36.0178000,-5.6047000",
                            "36.0052000,-5.6205000", "0.0000000,0.0000000"));
  }
}

TEST(PoiExchanges, ALateAcknowledgementIsNeverTakenForTheNextCommand) {
  // The delete of slot 1 is acknowledged 2.5 s late, after its wait; then
  // the watch says nothing more. The upload that follows has no answer of
  // its own, and the late acknowledgement is not one.
  sim::WatchConfig c;
  c.faults.lateRequest = 1;
  c.faults.lateAnswerMs = 2500;
  c.faults.stallAfter = 1;
  test::SimulatedLink link(c);
  EXPECT_EQ(DeletePois({true, false, false, false}), kPoiSlotFailed);
  // Must fail even though an acknowledgement sits in the link, since that one belongs to the
  // delete.
  EXPECT_EQ(UploadPois({false, true, false, false}, {"", "1,2", "", ""}), kPoiSlotFailed);
  EXPECT_THAT(link.ui.memoLines, ElementsAre("POI#1 delete failed.", "POI#2 upload failed."));
}

// A box that does not parse gets a line and no request; accepted texts are echoed in full
// seven-decimal form, so 18.4 shows as 18.4000000.
TEST(PoiExchanges, UploadSendsTheBoxTextsAndRefusesOthers) {
  test::SimulatedLink link;
  const PoiSlotTexts texts = {"-33.5012345,18.4", "", "somewhere", "0,0"};
  EXPECT_EQ(UploadPois(kAllSlots, texts), kPoiSlotFailed);
  EXPECT_THAT(link.ui.memoLines,
              ElementsAre("POI#1(-33.5012345,18.4000000) uploaded successfully.",
                          "POI#2 not uploaded: its box does not hold latitude,longitude in "
                          "degrees (e.g. 25.0619373,121.6457805).",
                          "POI#3 not uploaded: its box does not hold latitude,longitude in "
                          "degrees (e.g. 25.0619373,121.6457805).",
                          "POI#4(0.0000000,0.0000000) uploaded successfully."));
  // Two frames went out; the first is slot 0 with both coordinates.
  ASSERT_EQ(link.watch->Requests().size(), 2u);
  const Bytes first = link.watch->Requests()[0];
  // The six header bytes checked next, the eight coordinate bytes, then the rest of the frame.
  ASSERT_EQ(first.size(), 18u);
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 6), (Bytes{0xA0, 0xA2, 0x0A, 0x00, 0x31, 0x00}));
  // -335012345 = EC081E07h, 184000000 = 0AF79E00h, little-endian.
  EXPECT_EQ(Bytes(first.begin() + 6, first.begin() + 14),
            (Bytes{0x07, 0x1E, 0x08, 0xEC, 0x00, 0x9E, 0xF7, 0x0A}));

  // The memo is cleared so only the download's lines remain; reading slot 0 back shows that the
  // simulated watch kept what was uploaded.
  link.ui.memoLines.clear();
  PoiSlotTexts back;
  DownloadPois({true, false, false, false}, back);
  EXPECT_EQ(back[0], "-33.5012345,18.4000000");
}

// dropAnswer 2 drops only the second answer, so only the second chosen slot fails; a failed slot
// does not stop the next one, and the last frame sent is the delete of the last chosen slot.
TEST(PoiExchanges, DeleteReportsEverySlot) {
  sim::WatchConfig config;
  config.faults.dropAnswer = 2;
  test::SimulatedLink link(config);
  EXPECT_EQ(DeletePois({true, true, false, true}), kPoiSlotFailed);
  EXPECT_THAT(link.ui.memoLines, ElementsAre("POI#1 deleted successfully.", "POI#2 delete failed.",
                                             "POI#4 deleted successfully."));
  EXPECT_EQ(link.watch->Requests().back(),
            (Bytes{0xA0, 0xA2, 0x02, 0x00, 0x32, 0x03, 0x35, 0x00, 0xB0, 0xB3}));
}

// With no slot chosen, each operation returns kPoiDone without sending a request or producing any
// UI event.
TEST(PoiExchanges, NoSlotChosenSendsAndLogsNothing) {
  test::SimulatedLink link;
  PoiSlotTexts texts = {"1,1", "1,1", "1,1", "1,1"};
  EXPECT_EQ(DownloadPois(kNoSlot, texts), kPoiDone);
  EXPECT_EQ(UploadPois(kNoSlot, texts), kPoiDone);
  EXPECT_EQ(DeletePois(kNoSlot), kPoiDone);
  EXPECT_THAT(link.watch->Requests(), IsEmpty());
  EXPECT_THAT(link.ui.events, IsEmpty());
}

TEST(PoiExchanges, FailuresPerSlotAndWithoutAPort) {
  {
    // Without an open port each operation returns kPoiNoPort and shows one box, with the texts
    // matched as they stand.
    test::SimulatedLink link({}, /*openPort=*/false);
    PoiSlotTexts texts;
    EXPECT_EQ(DownloadPois(kAllSlots, texts), kPoiNoPort);
    EXPECT_EQ(UploadPois(kAllSlots, texts), kPoiNoPort);
    EXPECT_EQ(DeletePois(kAllSlots), kPoiNoPort);
    EXPECT_THAT(link.ui.messages,
                ElementsAre("Com port not open Error!", "TBD:Com port not open Error!",
                            "Com port not open Error!"));
  }
  sim::WatchConfig config;
  config.faults.dropAnswer = 1;
  test::SimulatedLink link(config);
  PoiSlotTexts texts = {"before", "", "", ""};
  EXPECT_EQ(DownloadPois({true, true, false, false}, texts), kPoiSlotFailed);
  EXPECT_THAT(link.ui.memoLines,
              ElementsAre("POI#1 download or null failed.", "36.0178000,-5.6047000"));
  // A failed download leaves that slot's text untouched.
  EXPECT_EQ(texts[0], "before");

  link.ui.memoLines.clear();
  // dropAnswer 1 affects only the link's first answer, which the download used up, so this upload
  // succeeds and returns kPoiDone.
  EXPECT_EQ(UploadPois({false, true, false, false}, {"", "1,2", "", ""}), kPoiDone);
  EXPECT_THAT(link.ui.memoLines, ElementsAre("POI#2(1.0000000,2.0000000) uploaded successfully."));
}

}  // namespace
}  // namespace zq37
