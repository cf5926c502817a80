// The closing line of a download from the watch (the log and the ZQ19 track
// memory print it alike):
//
//   ===Summary===
//   262KB,4.3sec,60.6KBPS,rty0,Ecks=0,Ea0=0,Elen=0 cum=01f3a2c4h
//
// KB are thousands of bytes; the rate is bytes per millisecond, i.e. KB per
// second, with one decimal; rty counts the block requests that went
// unanswered; Ecks, Ea0 and Elen are the framing counters since
// ResetLinkStats; cum is the point table's sum of every record byte.
#pragma once

#include <cstdint>
#include <string>

namespace zq37 {

// The figures the line is made of, for callers that keep their own.
struct DownloadFigures {
  uint32_t bytesReceived = 0;
  uint32_t elapsedMs = 0;
  uint8_t rty = 0;
  uint16_t ecks = 0;
  uint16_t ea0 = 0;
  uint16_t elen = 0;
  uint32_t cum = 0;
};

// The text, "\r\n" after the heading and at the end.
std::string FormatDownloadSummary(const DownloadFigures& figures);
// The same with the counters of LinkStats and the point table's byte sum.
std::string FormatDownloadSummary(uint32_t bytesReceived, uint32_t elapsedMs, uint8_t rty);

}  // namespace zq37
