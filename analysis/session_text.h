// The sessions of a file and the stretches left out, in words: the lines the
// CLI prints, the Speeds window shows and the CSV carries, and the FROM/TO
// text a rider types to leave a stretch out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/file_speeds.h"

namespace zq37::analysis {

// "2024-06-01 12:00:00 UTC, 1:02:03, 14.2 km" (Doppler distance of the
// samples used), or "no usable fixes".
std::string SessionFacts(const SessionSpeeds& session);

// "Left out by you: 00:22:31–00:41:07, 14.2 km" (whole seconds, UTC).
std::string LeftOutLine(const LeftOutStretch& stretch);

// "2024-06-01T12:10:00.000Z/2024-06-01T12:20:00.000Z": what FROM/TO takes back.
std::string LeftOutText(const LeftOut& span);

// FROM/TO as printed: "2024-06-01T00:22:31Z" or "2024-06-01T00:22:31.500Z"
// (the Z may be left off), or the time alone ("00:22:31"). A time alone is
// on `day` (its midnight, ms since 1970) when FROM has no date, and on FROM's
// date when TO has none (the next day when that would end before FROM). A
// time in whole seconds stands for all of its second. On failure, nothing
// and `error` says what is wrong and how it should look.
std::optional<LeftOut> ParseLeftOut(const std::string& text, std::optional<int64_t> day,
                                    std::string& error);

// The midnight (UTC) of the day all samples of the file, or of one session,
// lie on; nothing when they span several days or there are none.
std::optional<int64_t> SingleDay(const FileSpeeds& file, std::optional<size_t> session);

}  // namespace zq37::analysis
