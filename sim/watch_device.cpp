/*
 * Turns one framed request into the watch's answers: Handle switches on the message id, changes
 * the device's state and returns replies, each with the extra delay it needs. Flash lives in
 * WatchMemory, and the top-ten lists are cached in top_, derived from the log on first need.
 * Multi-byte answer fields are packed little-endian by the Append helpers. Once a power-off
 * request is seen, every later request gets no reply.
 */
#include "sim/watch_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/frame.h"
#include "link/message_ids.h"

namespace zq37::sim {

namespace {

constexpr uint16_t kBatterySecond = 87;       // charge estimate, per cent
constexpr uint8_t kBestSatellite = 17;
// The identity text of the SBP header has room for this many characters.
constexpr size_t kIdentityTextMax = 51;
// The SBP header is two length bytes and a big-endian identity frame, padded with FFh to this
// size.
constexpr size_t kSbpHeaderSize = 64;
// The most image bytes one track write may carry, with and without the
// larger buffer that the probe 53 announces.
constexpr uint16_t kTrackWriteMax = 240;
constexpr uint16_t kTrackWriteMaxOld = 48;

uint32_t Get32(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
         (uint32_t{at[3]} << 24);
}
void Append16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Append32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Ack carries no payload and no extra delay; Answer answers under the response id that ResponseId
// derives from the request id.
Reply Ack() { return Reply{0, kMsgAck, {}}; }
Reply Answer(uint8_t request, std::vector<uint8_t> payload) {
  return Reply{0, ResponseId(request), std::move(payload)};
}

}  // namespace

// Byte 5 is the averaging time that Top() hands on (0x0A = 10 s), and the high nibble of byte 3
// goes into the SBP header text.
std::array<uint8_t, kSettingsRecordMax> FactorySettings() {
  return {0x00, 0x00, 0x00, 0x10, 0x00, 0x0A, 0x00};
}

// With no track image in the config, WatchMemory gets an empty one and builds its own from the
// seed; the user name is cut to the 16-byte field, and top_ stays empty unless the config presets
// the lists.
WatchDevice::WatchDevice(const WatchConfig& config)
    : config_(config),
      memory_(LogLayout{config.seed, config.logPoints, config.logAreaAddress, config.logAreaSize,
                        config.wrappedLog, config.logStyle},
              config.trackImage.value_or(std::vector<uint8_t>{})),
      settings_(FactorySettings()),
      userName_(config.userName.substr(0, kUserNameField)),
      serial_(config.serialNumber),
      top_(config.topSpeeds) {
  // The rigging spot on the beach, the harbour entrance and a racing mark;
  // the fourth slot is empty.
  pois_[0] = {360131000, -56098000};
  pois_[1] = {360178000, -56047000};
  // Slot 3 stays {0, 0}, which marks an empty slot.
  pois_[2] = {360052000, -56205000};
}

size_t WatchDevice::SettingsLength() const {
  // Example: firmware text "1.2G" holds a G, so settings answers carry 7 bytes; "1.2" gives 4.
  return config_.firmwareVersion.find('G') != std::string::npos ? 7 : 4;
}

const TopSpeeds& WatchDevice::Top() {
  // Computed once and then cached, so later changes to the averaging setting or to the log do not
  // change the lists; a setting of 0 is raised to 1 s.
  if (!top_) top_ = ComputeTopSpeeds(memory_.LoggedRecords(), std::max<uint8_t>(1, settings_[5]));
  return *top_;
}

std::vector<uint8_t> WatchDevice::LoggerStatus() {
  std::vector<uint8_t> p;
  // Layout: logged points, log area size and serial, 4 bytes each, then the user name and a
  // terminating 0.
  Append32(p, memory_.LoggedPoints());
  Append32(p, memory_.Info().size);
  Append32(p, serial_);
  p.insert(p.end(), userName_.begin(), userName_.end());
  p.push_back(0);
  return p;
}

std::vector<uint8_t> WatchDevice::VersionsAnswer() {
  std::string text = config_.versionsText;
  // Until the GPS receiver has reported its version the watch puts NIL in the
  // third field.
  if (versionQueries_++ < config_.gpsNilAnswers) {
    size_t first = text.find(',');
    size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos) {
      text = "NIL";
    } else {
      const size_t third = text.find(',', second + 1);
      text.replace(second + 1, third == std::string::npos ? std::string::npos : third - second - 1,
                   "NIL");
    }
  }
  std::vector<uint8_t> p(text.begin(), text.end());
  p.push_back(0);
  return p;
}

std::vector<uint8_t> WatchDevice::SbpHeader() const {
  char text[96];
  // %09d pads the serial to nine digits, e.g. 1234 to "000001234". snprintf returns the
  // untruncated length, so the next line clamps it to the field and to 0 on error.
  const int len = std::snprintf(text, sizeof text, "%s,%09d,%d,%s", userName_.c_str(),
                                static_cast<int32_t>(serial_), settings_[3] >> 4,
                                config_.firmwareVersion.c_str());
  const uint16_t n = static_cast<uint16_t>(std::min<size_t>(len < 0 ? 0 : len, kIdentityTextMax));
  std::vector<uint8_t> header(kSbpHeaderSize, 0xFF);
  // The frame starts after the two length bytes, which are then filled little-endian from the
  // length BuildFrame returns; unused bytes keep FFh.
  const uint16_t frameLength =
      BuildFrame(kMsgIdentityFrame, reinterpret_cast<const uint8_t*>(text), n, header.data() + 2,
                 /*bigEndian=*/true);
  header[0] = static_cast<uint8_t>(frameLength);
  header[1] = static_cast<uint8_t>(frameLength >> 8);
  return header;
}

std::vector<Reply> WatchDevice::HandleDeviceInfo(const uint8_t* payload, size_t n) {
  if (n < 1) return {};
  const uint8_t sub = payload[0];
  // The response id is the sub-command plus 80h, e.g. sub 03h answers as 83h.
  const uint8_t response = static_cast<uint8_t>(0x80 + sub);
  switch (sub) {
    case kInfoSetSerial: {
      if (n < 5) return {};
      serial_ = Get32(payload + 1);
      std::vector<uint8_t> echo;
      Append32(echo, serial_);
      return {Reply{0, response, echo}};
    }
    case kInfoSetUserName: {
      const char* name = reinterpret_cast<const char*>(payload + 1);
      // strnlen is bounded by the bytes present and by the 16-byte field, so the name stops at the
      // first NUL or at either limit; the echo is padded with zeros to 16 bytes.
      userName_.assign(name, strnlen(name, std::min(n - 1, kUserNameField)));
      std::vector<uint8_t> echo(userName_.begin(), userName_.end());
      echo.resize(kUserNameField, 0);
      return {Reply{0, response, echo}};
    }
    case kInfoQuickErase:
    case kInfoFullErase:
      // The watch acknowledges at once and reports the end of the erase later.
      // The top-ten lists live apart from the log and survive its erase.
      Top();
      memory_.EraseLog();
      // Two replies: the immediate Ack, then the end-of-erase answer after eraseMs, converted to
      // microseconds.
      return {Ack(), Reply{uint64_t{config_.eraseMs} * 1000, response, {}}};
    case kInfoLoggerStatus:
      return {Reply{0, response, LoggerStatus()}};
    case kInfoFirmwareVersion: {
      std::vector<uint8_t> text(config_.firmwareVersion.begin(), config_.firmwareVersion.end());
      text.push_back(0);
      return {Reply{0, response, text}};
    }
    default:
      return {};
  }
}

std::vector<Reply> WatchDevice::HandleSelfTest(const uint8_t* payload, size_t n) {
  if (n < 4) return {};
  // Echoes the requested test bits with the configured failures cleared, e.g. 0Fh with fail bits
  // 04h reports 0Bh.
  const uint32_t result = Get32(payload) & ~config_.selfTestFailBits;
  std::vector<uint8_t> bits;
  Append32(bits, result);
  return {Ack(), Reply{uint64_t{config_.selfTestMs} * 1000, kMsgSelfTestResult, bits}};
}

std::vector<Reply> WatchDevice::Handle(uint8_t id, const uint8_t* payload, size_t n,
                                       uint64_t nowUs) {
  // Switched off, the watch hears nothing more.
  if (poweredOff_) return {};
  switch (id) {
    case kMsgSync:
    case kMsgReboot:
    case kMsgNmeaOn:
    case kMsgNmeaOff:
    case kMsgGpsStartStep:
    case kMsgLinkDebug:
    case kMsgEnterPcLink:
      return {Ack()};
    case kMsgTrackWrite240:
      // A watch configured without the larger buffer stays silent on this probe.
      if (!config_.trackWrite240) return {};
      return {Ack()};
    case kMsgPowerOff:
      poweredOff_ = true;
      return {Ack()};
    case kMsgGpsPowerOn:
    case kMsgGpsSignalStart:
      // Only the first power-on starts the warm-up clock; repeated power-on requests do not
      // restart it.
      if (!gpsOnSinceUs_) gpsOnSinceUs_ = nowUs;
      return {Ack()};
    case kMsgGpsPowerOff:
      gpsOnSinceUs_.reset();
      return {Ack()};
    case kMsgGpsColdStart:
      // A cold start throws the receiver's fix away: it searches again.
      if (gpsOnSinceUs_) gpsOnSinceUs_ = nowUs;
      return {Ack()};
    case kMsgEndConnection:
      return {};  // the watch does not answer the goodbye
    case kMsgDeviceInfo:
      return HandleDeviceInfo(payload, n);
    case kMsgReadMemory: {
      if (n < 6) return {};
      const uint32_t address = Get32(payload);
      const uint16_t length = static_cast<uint16_t>(payload[4] | (payload[5] << 8));
      // Lengths above kMaxFrameBody - 1 get no answer; addresses outside the track image and log
      // area read as FFh.
      if (length > kMaxFrameBody - 1) return {};
      std::vector<uint8_t> bytes(length);
      memory_.Read(address, length, bytes.data());
      return {Answer(id, std::move(bytes))};
    }
    case kMsgReadSettings:
      return {Answer(id, std::vector<uint8_t>(settings_.begin(),
                                              settings_.begin() + SettingsLength()))};
    case kMsgWriteSettings:
      if (n < 4) return {};
      // At least 4 bytes; bytes beyond 7 are ignored, and a 4-byte write leaves bytes 4..6 as they
      // were.
      std::copy_n(payload, std::min(n, kSettingsRecordMax), settings_.begin());
      return {Ack()};
    case kMsgFactoryReset:
      settings_ = FactorySettings();
      return {Ack()};
    case kMsgSelfTest:
      return HandleSelfTest(payload, n);
    case kMsgTrackWrite: {
      if (n < 6) return {};
      const uint16_t length = static_cast<uint16_t>(payload[4] | (payload[5] << 8));
      // Payload is a 4-byte address, a 2-byte length and exactly that many data bytes: a 240-byte
      // write needs n = 246.
      if (n != size_t{6} + length) return {};
      if (length > (config_.trackWrite240 ? kTrackWriteMax : kTrackWriteMaxOld)) return {};
      memory_.ProgramTrack(Get32(payload), payload + 6, length);
      return {Ack()};
    }
    case kMsgTrackErase:
      if (n < 4) return {};
      memory_.EraseTrackSector(Get32(payload));
      // The acknowledgement itself waits out the sector erase time.
      return {Reply{uint64_t{config_.sectorEraseMs} * 1000, kMsgAck, {}}};
    case kMsgTrackTagDelete:
      // Track areas 0..3; any other index gets no answer.
      if (n < 1 || payload[0] > 3) return {};
      memory_.InvalidateTrackTag(payload[0]);
      return {Ack()};
    case kMsgReadPoi: {
      if (n < 1 || payload[0] > 3) return {};
      std::vector<uint8_t> p;
      // Signed 1e-7 degree values, sent as their two's-complement bit patterns.
      Append32(p, static_cast<uint32_t>(pois_[payload[0]].lat));
      Append32(p, static_cast<uint32_t>(pois_[payload[0]].lon));
      return {Answer(id, std::move(p))};
    }
    case kMsgWritePoi:
      if (n < 9 || payload[0] > 3) return {};
      // Index byte, then latitude and longitude, 4 bytes each: 9 bytes in all.
      pois_[payload[0]] = {static_cast<int32_t>(Get32(payload + 1)),
                           static_cast<int32_t>(Get32(payload + 5))};
      return {Ack()};
    case kMsgDeletePoi:
      if (n < 1 || payload[0] > 3) return {};
      pois_[payload[0]] = {};
      return {Ack()};
    case kMsgBattery: {
      std::vector<uint8_t> p;
      // Supply voltage in hundredths of a volt, then the fixed per-cent estimate.
      Append16(p, config_.batteryCentivolts);
      Append16(p, kBatterySecond);
      return {Answer(id, std::move(p))};
    }
    case kMsgGpsSignal: {
      const bool tracking =
          gpsOnSinceUs_ && nowUs - *gpsOnSinceUs_ >= uint64_t{config_.gpsWarmupMs} * 1000;
      const uint8_t snr = tracking ? static_cast<uint8_t>(42 + config_.seed % 7) : 0;
      return {Answer(id, {snr, static_cast<uint8_t>(tracking ? kBestSatellite : 0)})};
    }
    case kMsgVersions:
      return {Answer(id, VersionsAnswer())};
    case kMsgReadTopSpeeds: {
      // 40 bytes: the ten best speeds, then the ten best averages, each 16-bit little-endian.
      const TopSpeeds& top = Top();
      std::vector<uint8_t> p;
      for (uint16_t v : top.best) Append16(p, v);
      for (uint16_t v : top.bestAverage) Append16(p, v);
      return {Answer(id, std::move(p))};
    }
    case kMsgClearTopSpeeds:
      // Engaged but all zero, so Top() does not recompute from the log: the lists read as zeros
      // from now on.
      top_ = TopSpeeds{};
      return {Ack()};
    case kMsgLogAreaInfo: {
      const LogAreaInfo& info = memory_.Info();
      std::vector<uint8_t> p;
      // Four 32-bit words: area address, area size, cyc_start and cyc_blank.
      Append32(p, info.addr);
      Append32(p, info.size);
      Append32(p, info.cycStart);
      Append32(p, info.cycBlank);
      return {Answer(id, std::move(p))};
    }
    case kMsgSbpHeader:
      return {Answer(id, SbpHeader())};
    default:
      return {};  // ids the watch does not know are ignored
  }
}

}  // namespace zq37::sim
