/*
 * Holds the program-wide export counters and renders them as the statistic label's bracketed text.
 */
#include "export/export_counters.h"

namespace zq37 {

ExportCounters exportCounters;

std::string ConvertStatisticText(const ExportCounters& counters) {
  return "[Total:" + std::to_string(counters.total) + ",No Fix:" + std::to_string(counters.noFix) +
         ",Bad:" + std::to_string(counters.bad) + "]";
}

}  // namespace zq37
