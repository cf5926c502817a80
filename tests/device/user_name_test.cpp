// Writing the user name and the serial number, checked against the
// simulated watch's echo.
#include "device/user_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<uint8_t>;

// Every blank is removed, not only those at the ends. The three name bytes are followed by 13 zero
// bytes before the frame's closing bytes.
TEST(UserName, BlanksAreLeftOutAndTheNameIsSentPadded) {
  test::SimulatedLink link;
  std::string stripped;
  EXPECT_EQ(WriteUserName("  k i m ", stripped), kIdentityWritten);
  EXPECT_EQ(stripped, "kim");
  Bytes frame = {0xA0, 0xA2, 0x12, 0x00, 0x05, 0x03, 0x6B, 0x69, 0x6D};
  frame.resize(frame.size() + 13, 0);
  frame.insert(frame.end(), {0x49, 0x01, 0xB0, 0xB3});
  EXPECT_EQ(link.watch->Requests().back(), frame);
  EXPECT_THAT(link.ui.memoLines, ElementsAre("Username updated successfully."));
  EXPECT_FALSE(link.ui.busy);
}

// The limit is 15 characters, counted after the blanks are stripped: a name of only blanks becomes
// empty and is refused. Non-ASCII bytes and control characters such as a tab get a message of
// their own.
TEST(UserName, OnlyNamesTheWatchCanHoldAreSent) {
  struct Case {
    std::string box;
    bool sent;
    const char* box_text;  // the message box, or null
  };
  const Case cases[] = {
      {"abcdefghijklmno", true, nullptr},  // 15 characters
      {"abcdefghijklmnop", false, "Username format Error(1~15 char)!"},
      {"   ", false, "Username format Error(1~15 char)!"},
      {"", false, "Username format Error(1~15 char)!"},
      {std::string(100, 'x'), false, "Username format Error(1~15 char)!"},
      {"J\xC3\xB6rg", false, "Username format Error(only ASCII letters, digits and signs)!"},
      {"tab\there", false, "Username format Error(only ASCII letters, digits and signs)!"},
  };
  for (const Case& c : cases) {
    test::SimulatedLink link;
    std::string stripped;
    const int result = WriteUserName(c.box, stripped);
    EXPECT_EQ(result == kIdentityWritten, c.sent) << c.box;
    // A refused name sends no request at all.
    EXPECT_EQ(link.watch->Requests().empty(), !c.sent) << c.box;
    if (c.box_text) {
      EXPECT_THAT(link.ui.messages, ElementsAre(c.box_text)) << c.box;
    }
    // The stripped text is filled in whether or not the name is sent.
    EXPECT_EQ(stripped, StripChar(c.box, ' ')) << c.box;
  }
}

// With no port, the port check comes before stripping, so the caller's string stays as it was. A
// silent watch is reported in the memo, not in a box.
TEST(UserName, FailuresLeaveTheNameAsItWas) {
  {
    test::SimulatedLink link({}, /*openPort=*/false);
    std::string stripped = "untouched";
    EXPECT_EQ(WriteUserName(" a b ", stripped), kIdentityNoPort);
    EXPECT_EQ(stripped, "untouched");
    EXPECT_THAT(link.ui.messages, ElementsAre("Com Port Error!"));
  }
  sim::WatchConfig silent;
  silent.faults.dropAnswer = 1;
  test::SimulatedLink link(silent);
  std::string stripped;
  EXPECT_EQ(WriteUserName("ann", stripped), kIdentityNoAnswer);
  EXPECT_THAT(link.ui.memoLines, ElementsAre("Timeout Error!"));
}

// The payload is 0x02 followed by the number in four little-endian bytes: 12345 is 0x3039, giving
// 39 30 00 00. Blanks inside the text are dropped first, and stored starts at 77 to show that it
// is overwritten.
TEST(SerialNumber, TheNumberGoesOutLittleEndianAndIsEchoed) {
  struct Case {
    const char* box;
    uint32_t number;
    Bytes payload;
  };
  const Case cases[] = {
      {"999999999", 999999999, {0x02, 0xFF, 0xC9, 0x9A, 0x3B}},
      {"        0", 0, {0x02, 0x00, 0x00, 0x00, 0x00}},
      {"000 012 345", 12345, {0x02, 0x39, 0x30, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    test::SimulatedLink link;
    std::string stripped;
    uint32_t stored = 77;
    EXPECT_EQ(WriteSerialNumber(c.box, stripped, stored), kIdentityWritten) << c.box;
    EXPECT_EQ(stored, c.number) << c.box;
    const Bytes& frame = link.watch->Requests().back();
    EXPECT_EQ(Bytes(frame.begin() + 5, frame.begin() + 10), c.payload) << c.box;
    EXPECT_THAT(link.ui.events, IsEmpty()) << c.box;  // nothing is logged either way
  }
}

// Ten digits get their own message. Empty text, letters and signs get the range message.
TEST(SerialNumber, BadTextIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* box;
    const char* message;
  };
  const Case cases[] = {
      {"1234567890", "SNO format Error!"},       {"", "SNO format Error(0~999999999)!"},
      {"12a", "SNO format Error(0~999999999)!"}, {"-5", "SNO format Error(0~999999999)!"},
      {"+5", "SNO format Error(0~999999999)!"},
  };
  for (const Case& c : cases) {
    // Without a port the text is checked first.
    test::SimulatedLink link({}, /*openPort=*/false);
    std::string stripped;
    uint32_t stored = 0;
    EXPECT_EQ(WriteSerialNumber(c.box, stripped, stored), kIdentityBadInput) << c.box;
    EXPECT_THAT(link.ui.messages, ElementsAre(c.message)) << c.box;
  }
  // Valid text with no port reaches the port check and fails there.
  test::SimulatedLink link({}, /*openPort=*/false);
  std::string stripped;
  uint32_t stored = 0;
  EXPECT_EQ(WriteSerialNumber("42", stripped, stored), kIdentityNoPort);
  EXPECT_THAT(link.ui.messages, ElementsAre("Com Port Error!"));
}

// On a timeout, stored keeps its earlier value. This memo text has no "!", unlike the user name's.
TEST(SerialNumber, NoAnswerIsATimeout) {
  sim::WatchConfig silent;
  silent.faults.dropAnswer = 1;
  test::SimulatedLink link(silent);
  std::string stripped;
  uint32_t stored = 5;
  EXPECT_EQ(WriteSerialNumber("42", stripped, stored), kIdentityNoAnswer);
  EXPECT_EQ(stored, 5u);
  EXPECT_THAT(link.ui.memoLines, ElementsAre("Timeout Error"));
}

}  // namespace
}  // namespace zq37
