// Dates and times of the library as text: UTC, ISO 8601.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zq37::library {

// "2024-06-01T12:00:00Z": whole seconds, rounded down.
std::string FormatUtcSeconds(int64_t ms);
// "1:02:03" (hours not padded, and past 24 when a session is that long).
std::string FormatDuration(int64_t ms);

// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS", with or without
// a final Z (the time is UTC either way). A date alone stands for its first
// millisecond, or with endOfDay for its last. Nothing for anything else.
std::optional<int64_t> ParseUtcDate(const std::string& text, bool endOfDay);

// The first millisecond of 1 January of the year.
int64_t YearStartMs(int year);

}  // namespace zq37::library
