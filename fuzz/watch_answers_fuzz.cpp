// Every operation that decodes an answer of the watch, against a watch whose
// answers the fuzzer writes: identity and logger status, settings in both
// lengths, log area, top speeds, points of interest, the self-test result
// and the versions text. An operation that reports success must have had an
// answer as long as its layout, and must show what that answer says.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/connection.h"
#include "device/device_settings.h"
#include "device/points_of_interest.h"
#include "device/self_test.h"
#include "device/top_speeds.h"
#include "fuzz/answering_channel.h"
#include "fuzz/fuzz_input.h"
#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/payload.h"
#include "link/platform.h"
#include "logdata/log_area.h"
#include "tests/support/recording_ui.h"

namespace zq37::fuzz {
namespace {

uint32_t Le32(const std::vector<uint8_t>& p, size_t at) {
  return p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) | (uint32_t{p[at + 3]} << 24);
}

struct NoView : ConnectionView {
  void ReadSettings() override {}
  void ShowDeviceInfo() override {}
  void ShowGpsVersion(const std::string&) override {}
  void SetCaption(const std::string&) override {}
  void SetProposedFileName(const std::string&) override {}
};

class AnsweringPlatform {
 public:
  AnsweringPlatform() {
    platform = Platform{&ui, &clock, [this](const std::string&, const std::string&, std::string*) {
                          return std::make_unique<AnsweringChannel>(script, clock);
                        }};
    ResetFrameParser();
    activePort = OpenComPort("FUZZ", "460800,N,8,1", &comPortStorage);
  }
  ~AnsweringPlatform() {
    activePort = nullptr;
    comPortStorage.channel.reset();
    ResetReceive(&comPortStorage);
    UseDefaultPlatform();
  }
  test::RecordingUi ui;
  VirtualClock clock;
  std::shared_ptr<AnswerScript> script = std::make_shared<AnswerScript>();
};

// The first answer's payload: what a single-answer operation decodes.
std::vector<uint8_t> FirstPayload(const AnswerScript& s) {
  return s.answers.empty() ? std::vector<uint8_t>{} : s.answers.front().payload;
}

void Identity() {
  connection = ConnectionState{};
  NoView view;
  const int result = QueryDeviceInfo(view);
  Check(connection.firmwareVersion.size() <= kFirmwareVersionChars, "firmware text too long");
  Check(connection.deviceUserName.size() <= kDeviceUserNameChars, "user name too long");
  Check(connection.deviceUserName.find('\0') == std::string::npos, "user name holds a NUL");
  if (result != 0) return;
  // The status is the last frame taken: it must hold the three counts.
  const PayloadReader status;
  const std::vector<uint8_t> payload(RxFrame + kRxPayloadOffset,
                                     RxFrame + kRxPayloadOffset + status.Size());
  Check(RxFrame[4] == 133 && payload.size() >= 12, "identity taken from a short or missing status");
  Check(connection.logPointCount == Le32(payload, 0) &&
            connection.logCapacityBytes == Le32(payload, 4) &&
            connection.deviceSerialNo == Le32(payload, 8),
        "identity differs from the status answer");
}

void Settings(AnsweringPlatform& p, bool extended) {
  const std::vector<uint8_t> record = FirstPayload(*p.script);
  currentSettings = DeviceSettings{};
  currentSettings.unit = 0xEE;  // no record leaves this value
  if (ReadDeviceSettings(extended) != 0) {
    Check(currentSettings.unit == 0xEE, "a failed settings read changed the settings");
    return;
  }
  Check(record.size() >= (extended ? kLongSettingsSize : kShortSettingsSize),
        "settings read from a short record");
  Check(currentSettings.unit == record[2], "settings differ from the record");
}

void LogArea(AnsweringPlatform& p) {
  // The query is asked again after a short or missing answer: what it takes
  // must be one of the script's answers, whole.
  std::vector<std::vector<uint8_t>> answers;
  for (const ScriptedAnswer& a : p.script->answers) answers.push_back(a.payload);
  LogAreaInfo = LogAreaInfoRecord{};
  if (ReadLogAreaInfo() != 0) return;
  bool fromAWholeAnswer = false;
  for (const std::vector<uint8_t>& answer : answers) {
    if (answer.size() >= 16 && LogAreaInfo.addr == Le32(answer, 0) &&
        LogAreaInfo.cyc_blank == Le32(answer, 12)) {
      fromAWholeAnswer = true;
    }
  }
  Check(fromAWholeAnswer, "log area read from a short answer or differs from every answer");
  LoggedBytes(LogAreaInfo);
  LogAreaIsConsistent(LogAreaInfo);
}

void TopSpeeds(AnsweringPlatform& p) {
  static const std::string folder = [] {
    const auto f =
        std::filesystem::temp_directory_path() / ("zq37-fuzz-speeds-" + std::to_string(getpid()));
    std::filesystem::create_directories(f);
    return f.string();
  }();
  const std::vector<uint8_t> answer = FirstPayload(*p.script);
  currentSettings.unit = static_cast<uint8_t>(answer.empty() ? 0 : answer[0] % 4);
  currentSettings.speedAvg = static_cast<uint8_t>(answer.size() < 2 ? 0 : answer[1]);
  if (DownloadTopSpeeds(folder) == kTopSpeedsDone)
    Check(answer.size() >= 40, "top speeds read from a short answer");
}

void Pois() {
  PoiSlotTexts texts;
  DownloadPois({true, true, true, true}, texts);
  for (const std::string& t : texts) {
    if (t.empty()) continue;
    const std::optional<PoiPoint> point = ParsePointText(t);
    // A point the watch holds reads back as itself when it is on the globe.
    if (point) Check(PointText(*point) == t, "a point text does not read back");
  }
}

void SelfTest() {
  SelfTestRequest request;
  request.boxes.checked.fill(true);
  request.boxes.visible.fill(true);
  SelfTestView view;
  const SelfTestOutcome outcome = RunSelfTest(request, view);
  Check(outcome.tsVersion.size() <= 7 && outcome.gpsVersion.size() <= 63,
        "a version text is longer than its box");
}

void Versions(const std::vector<uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const std::string version = GpsVersionOf(text);
  Check(version.find("NIL") == std::string::npos, "NIL taken as a GPS version");
  std::string first, third;
  SplitFields(text, first, 8, third, 64);
  Check(first.size() < 8 && third.size() < 64, "a field is longer than its buffer");
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  const uint8_t operation = in.Byte();
  AnsweringPlatform p;
  // Answers: an id steer (mostly the id a watch would use), a length, the payload.
  while (!in.Empty() && p.script->answers.size() < 16) {
    ScriptedAnswer a;
    const uint8_t steer = in.Byte();
    a.idSteer = steer < 0xF0 ? steer % 3 : in.Byte();
    a.payload = in.Bytes(in.Byte());
    p.script->answers.push_back(std::move(a));
  }
  switch (operation % 8) {
    case 0:
      Identity();
      break;
    case 1:
      Settings(p, false);
      break;
    case 2:
      Settings(p, true);
      break;
    case 3:
      LogArea(p);
      break;
    case 4:
      TopSpeeds(p);
      break;
    case 5:
      Pois();
      break;
    case 6:
      SelfTest();
      break;
    default:
      Versions(FirstPayload(*p.script));
      break;
  }
  return 0;
}
