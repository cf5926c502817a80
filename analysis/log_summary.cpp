/*
 * Turns a cleaned log's counts into the two-line summary text: the records, those left out by the
 * rider and by the cleaning with each reason, then the gaps, track breaks and cuts.
 */
#include "analysis/log_summary.h"

namespace zq37::analysis {

namespace {

// "1 spike", "2 spikes".
std::string Count(size_t n, const char* one, const char* many) {
  // Only exactly 1 takes the singular, so 0 takes the plural: Count(0, "spike", "spikes") gives "0
  // spikes".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string LogSummary(const CleanLog& log, uint32_t leftOutByYou) {
  const DiscardCounts& d = log.discarded;
  return Count(log.recordCount, "record", "records") + ", " +
         (leftOutByYou > 0 ? std::to_string(leftOutByYou) + " left out by you, " : std::string()) +
         std::to_string(log.samples.size()) + " used, " + std::to_string(d.Total()) +
         " left out: " + std::to_string(d.badTime) + " impossible time, " +
         std::to_string(d.poorHdop) + " HDOP over 5, " + std::to_string(d.fewSatellites) +
         " fewer than 5 satellites, " + Count(d.spikes, "spike", "spikes") + ".\n" +
         Count(log.gaps, "gap", "gaps") + " counted as 0 m, " +
         Count(log.trackBreaks, "track break", "track breaks") + "; log cut at " +
         Count(log.timeSteps, "repeated or backward time", "repeated or backward times") + ".";
}

}  // namespace zq37::analysis
