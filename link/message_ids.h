// The message ids of the link protocol. The PC always leads: a command that
// the watch merely carries out is answered with kMsgAck; a query is answered
// with its own id + 128 (kMsgDeviceInfo is answered with its sub-code + 128).
#pragma once

#include <cstdint>

namespace zq37 {

inline constexpr uint8_t kMsgSync = 1;                // device sync probe
inline constexpr uint8_t kMsgAck = 2;                 // acknowledgement of a command
inline constexpr uint8_t kMsgReadMemory = 4;          // u32 address, u16 length
inline constexpr uint8_t kMsgDeviceInfo = 5;          // followed by a sub-code
inline constexpr uint8_t kMsgReadSettings = 11;
inline constexpr uint8_t kMsgWriteSettings = 12;
inline constexpr uint8_t kMsgEndConnection = 14;      // sent at disconnect, never answered
inline constexpr uint8_t kMsgFactoryReset = 15;
inline constexpr uint8_t kMsgSelfTest = 19;           // u32 mask of test items
inline constexpr uint8_t kMsgReboot = 20;
inline constexpr uint8_t kMsgNmeaOn = 21;             // route GPS NMEA to the USB port
inline constexpr uint8_t kMsgNmeaOff = 22;
inline constexpr uint8_t kMsgGpsPowerOn = 23;
inline constexpr uint8_t kMsgGpsPowerOff = 24;
inline constexpr uint8_t kMsgGpsColdStart = 25;
inline constexpr uint8_t kMsgGpsStartStep = 26;
inline constexpr uint8_t kMsgLinkDebug = 27;
inline constexpr uint8_t kMsgTrackWrite = 29;         // u32 address, u16 length, data
inline constexpr uint8_t kMsgTrackErase = 30;         // u32 address of a 4096-byte sector
inline constexpr uint8_t kMsgEnterPcLink = 31;        // enter PC-link ("MTN") mode
inline constexpr uint8_t kMsgReadPoi = 48;            // byte: slot 0..3
inline constexpr uint8_t kMsgWritePoi = 49;           // u8 slot, i32 lat, i32 lon
inline constexpr uint8_t kMsgDeletePoi = 50;          // byte: slot 0..3
inline constexpr uint8_t kMsgBattery = 52;
inline constexpr uint8_t kMsgTrackWrite240 = 53;      // are 240-byte track writes accepted?
inline constexpr uint8_t kMsgTrackTagDelete = 55;     // u8 track index 0..3
inline constexpr uint8_t kMsgPowerOff = 64;
inline constexpr uint8_t kMsgGpsSignal = 65;
inline constexpr uint8_t kMsgGpsSignalStart = 66;
inline constexpr uint8_t kMsgVersions = 67;
inline constexpr uint8_t kMsgReadTopSpeeds = 73;
inline constexpr uint8_t kMsgClearTopSpeeds = 74;
inline constexpr uint8_t kMsgLogAreaInfo = 75;
inline constexpr uint8_t kMsgSbpHeader = 76;
inline constexpr uint8_t kMsgSelfTestResult = 147;    // sent by the watch after 19's ack
inline constexpr uint8_t kMsgIdentityFrame = 253;     // SBP file header marker, never sent

// Sub-codes of kMsgDeviceInfo.
inline constexpr uint8_t kInfoSetSerial = 2;
inline constexpr uint8_t kInfoSetUserName = 3;
inline constexpr uint8_t kInfoQuickErase = 4;
inline constexpr uint8_t kInfoLoggerStatus = 5;
inline constexpr uint8_t kInfoFirmwareVersion = 6;
inline constexpr uint8_t kInfoFullErase = 11;

// The id a query is answered with.
constexpr uint8_t ResponseId(uint8_t request) { return static_cast<uint8_t>(request + 128); }

}  // namespace zq37
