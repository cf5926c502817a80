// What the library answers: its sessions (newest first) and the personal
// best of each result.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "library/sqlite_handle.h"

namespace zq37::library {

// One stored result: speed m/s, distance metres, window in ms since 1970.
struct ResultWindow {
  double speed = 0;
  double distance = 0;
  int64_t startMs = 0;
  int64_t endMs = 0;
};

struct SessionRow {
  int64_t id = 0;
  int64_t startMs = 0;
  int64_t endMs = 0;
  uint32_t points = 0;
  double distance = 0;  // metres
  int32_t minLat = 0, maxLat = 0, minLon = 0, maxLon = 0;
  std::string note;
  std::string path;  // the log file that holds most of it
  uint32_t piece = 0;
  uint64_t fileSize = 0;  // the file's size and modification time when added
  int64_t fileMtimeNs = 0;
  std::optional<int64_t> serialNumber;
  std::optional<std::string> userName;
  std::map<std::string, ResultWindow> results;  // by kind; absent ones missing
};

struct SessionFilter {
  std::optional<int64_t> fromMs;  // sessions starting at or after
  std::optional<int64_t> toMs;    // sessions starting at or before
  std::optional<int64_t> serialNumber;
};

bool ListSessions(Database& db, const SessionFilter& filter, std::vector<SessionRow>& rows);

// The kinds that have a personal best, in the order they are shown, with
// their labels (the runs of 5 x 10 s are parts of it, not results of their
// own). "distance" is best when longest, the others when fastest.
struct ResultKind {
  const char* kind;
  const char* label;
};
const std::vector<ResultKind>& BestKinds();

struct BestRow {
  std::string kind;
  const char* label = "";
  ResultWindow result;
  int64_t sessionId = 0;
  int64_t sessionStartMs = 0;
  std::string note;
};

// One row per kind that any session (of the year, when given) has.
bool BestResults(Database& db, std::optional<int> year, std::vector<BestRow>& rows);

}  // namespace zq37::library
