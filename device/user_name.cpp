/*
 * Sends the user name and serial number to the watch in device-info messages and checks the
 * watch's echo. Each write strips blanks from the box text and validates it. With a busy cursor,
 * it then resets the receive state, sends the frame and waits up to kIdentityWait for the response
 * matching the sub-code. The echo read from the received frame decides between written and not
 * stored.
 */
#include "device/user_name.h"

#include <algorithm>
#include <cstring>

#include "link/com_port.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "link/platform.h"

namespace zq37 {

namespace {

constexpr uint16_t kIdentityWait = 2000;
// Sub-code, then the name field; its last byte is always NUL.
constexpr size_t kUserNamePayloadSize = 17;
constexpr size_t kSerialPayloadSize = 5;
constexpr size_t kMaxSerialDigits = 9;

// Rejects the space and control characters too; bytes of 0x7F and up fail whether char is signed
// or not.
bool PrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

bool AllDigits(std::string_view text) {
  // An empty text is not all digits, so an empty box is rejected here.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string StripChar(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text) {
    if (x != c) out += x;
  }
  return out;
}

// E.g. a 16-character name gets the length message, and one with an accented letter gets the ASCII
// message.
std::string UserNameProblem(std::string_view name) {
  if (name.empty() || name.size() > kMaxUserNameChars) return "Username format Error(1~15 char)!";
  if (!PrintableAscii(name)) return "Username format Error(only ASCII letters, digits and signs)!";
  return "";
}

int WriteUserName(std::string_view boxText, std::string& strippedText) {
  Ui& ui = *platform.ui;
  if (activePort == nullptr) {
    ui.ShowMessage("Com Port Error!");
    return kIdentityNoPort;
  }
  // This is set before validation, so the box shows the blank-free text even when it is rejected.
  strippedText = StripChar(boxText, ' ');
  const std::string& name = strippedText;
  if (const std::string problem = UserNameProblem(name); !problem.empty()) {
    ui.ShowMessage(problem);
    return kIdentityBadInput;
  }
  // The remaining bytes are zero-initialised, so a name of up to 15 characters is NUL-padded and
  // the last byte stays NUL.
  uint8_t payload[kUserNamePayloadSize] = {kInfoSetUserName};
  std::memcpy(payload + 1, name.data(), name.size());
  ui.SetBusyCursor(true);
  ResetReceive(activePort);
  SendFrame(activePort, kMsgDeviceInfo, payload, sizeof payload);
  int result = kIdentityWritten;
  if (AwaitResponse(activePort, ResponseId(kInfoSetUserName), kIdentityWait) != 0) {
    ui.AppendMemoLine("Timeout Error!");
    result = kIdentityNoAnswer;
  } else {
    // The terminator is not compared: the watch pads its field as it likes.
    const PayloadReader echo;
    // Only the first name.size() bytes of the echo are compared, e.g. sent "BOB", an echo of "BOB"
    // followed by any padding matches.
    const bool same = echo.Size() >= name.size() &&
                      std::memcmp(RxFrame + kRxPayloadOffset, name.data(), name.size()) == 0;
    if (same) {
      ui.AppendMemoLine("Username updated successfully.");
    } else {
      ui.AppendMemoLine("Username updated unsuccessfully!");
      result = kIdentityNotStored;
    }
  }
  ui.SetBusyCursor(false);
  return result;
}

int WriteSerialNumber(std::string_view boxText, std::string& strippedText, uint32_t& stored) {
  Ui& ui = *platform.ui;
  strippedText = StripChar(boxText, ' ');
  const std::string& text = strippedText;
  if (text.size() > kMaxSerialDigits) {
    ui.ShowMessage("SNO format Error!");
    return kIdentityBadInput;
  }
  // Nine digits never exceed the largest number; anything else (a sign, a
  // letter, an empty box) is no serial number at all.
  if (!AllDigits(text)) {
    ui.ShowMessage("SNO format Error(0~999999999)!");
    return kIdentityBadInput;
  }
  // stoul cannot overflow here: text is 1 to 9 digits, at most 999999999.
  const uint32_t number = static_cast<uint32_t>(std::stoul(text));
  // Unlike WriteUserName, the port is checked after validation, so a bad number is reported even
  // when no port is open.
  if (activePort == nullptr) {
    ui.ShowMessage("Com Port Error!");
    return kIdentityNoPort;
  }
  uint8_t payload[kSerialPayloadSize] = {kInfoSetSerial};
  // Little-endian: 305419896 (0x12345678) goes out as 78 56 34 12 after the sub-code.
  for (int i = 0; i < 4; ++i) payload[1 + i] = static_cast<uint8_t>(number >> (8 * i));
  ui.SetBusyCursor(true);
  ResetReceive(activePort);
  SendFrame(activePort, kMsgDeviceInfo, payload, sizeof payload);
  int result = kIdentityWritten;
  uint32_t echo = 0;
  if (AwaitResponse(activePort, ResponseId(kInfoSetSerial), kIdentityWait) != 0) {
    ui.AppendMemoLine("Timeout Error");
    result = kIdentityNoAnswer;
  } else if (PayloadReader().U32(0, echo) && echo == number) {
    stored = number;
  } else {
    result = kIdentityNotStored;
  }
  ui.SetBusyCursor(false);
  return result;
}

}  // namespace zq37
