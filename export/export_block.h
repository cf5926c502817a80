// The export's unit of work: logs are converted in blocks of up to 4096
// records through one text buffer, allocated once per conversion, that holds
// a block's text (at most 180 characters per record) and 256 more for the
// PLT file's header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zq37 {

inline constexpr uint32_t kExportBlockRecords = 4096;
inline constexpr size_t kExportTextPerRecord = 180;
inline constexpr size_t kExportBufferBytes = kExportBlockRecords * kExportTextPerRecord + 256;

}  // namespace zq37
