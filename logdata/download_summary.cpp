/*
 * Builds the closing summary line of a download in a 256-byte buffer with snprintf. The
 * three-argument overload takes the framing counters from LinkStats and the byte sum from the
 * point table as they stand at the call.
 */
#include "logdata/download_summary.h"

#include <cstdio>

#include "link/frame_parser.h"
#include "logdata/point_table.h"

namespace zq37 {

std::string FormatDownloadSummary(const DownloadFigures& f) {
  // Integer arithmetic throughout, in 32 bits; elapsed + 1 keeps a transfer
  // of 0 ms from dividing by zero.
  const uint32_t divisor = f.elapsedMs + 1;
  char text[256];
  // Each decimal is the next digit, truncated. For example, 262000 bytes in 4300 ms give 4.3 sec,
  // 262000 / 4301 = 60, and 2620000 / 4301 = 609, whose last digit is 9, so the line reads
  // 60.9KBPS.
  std::snprintf(text, sizeof text,
                "===Summary===\r\n%uKB,%u.%01usec,%u.%01uKBPS,rty%u,Ecks=%u,Ea0=%u,Elen=%u "
                "cum=%08xh\r\n",
                f.bytesReceived / 1000, f.elapsedMs / 1000, (f.elapsedMs % 1000) / 100,
                f.bytesReceived / divisor, (f.bytesReceived * 10u / divisor) % 10u,
                unsigned{f.rty}, unsigned{f.ecks}, unsigned{f.ea0}, unsigned{f.elen}, f.cum);
  return text;
}

std::string FormatDownloadSummary(uint32_t bytesReceived, uint32_t elapsedMs, uint8_t rty) {
  return FormatDownloadSummary(DownloadFigures{bytesReceived, elapsedMs, rty, LinkStats.Ecks,
                                               LinkStats.Ea0, LinkStats.Elen,
                                               pointTable.RecordByteSum()});
}

}  // namespace zq37
