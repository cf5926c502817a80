// zq37 poi get [--csv] [SLOT...] | set SLOT LAT,LON | delete SLOT...: the
// watch's four points of interest, numbered 1 to 4 as in the window. get
// reads the named slots (all four when none is named) and prints one line
// per slot with its number: "POI#1: 25.0619373,121.6457805", or "POI#2: empty"
// for a slot that holds no point (0,0, a real place in the Gulf of Guinea,
// is what the watch answers for it); --csv prints "slot,latitude,longitude"
// rows instead, with empty cells for an empty slot. set writes one point
// given in degrees ("-33.5012345,18.4"); delete asks, then deletes the named
// slots.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "device/points_of_interest.h"
#include "link/platform.h"

namespace zq37::cli {

namespace {

// Slots "1".."4" into a choice; false for anything else.
bool ChooseSlots(const std::vector<std::string>& texts, PoiSlotChoice& slots) {
  for (const std::string& t : texts) {
    if (t.size() != 1 || t[0] < '1' || t[0] > '4') return false;
    slots[t[0] - '1'] = true;
  }
  return true;
}

std::string SlotList(const PoiSlotChoice& slots) {
  std::string list;
  for (int s = 0; s < kPoiSlotCount; ++s) {
    if (slots[s]) list += (list.empty() ? "POI#" : ", POI#") + std::to_string(s + 1);
  }
  return list;
}

// Reads the chosen slots and prints each; a slot that does not answer is
// reported on standard error. kPoiSlotFailed when one did not.
int PrintPois(const PoiSlotChoice& slots, bool csv) {
  if (csv) std::printf("slot,latitude,longitude\n");
  int result = kPoiDone;
  for (int s = 0; s < kPoiSlotCount; ++s) {
    if (!slots[s]) continue;
    const std::optional<PoiPoint> point = ReadPoiSlot(s);
    if (!point) {
      std::fflush(stdout);
      platform.ui->ShowMessage("POI#" + std::to_string(s + 1) + " download or null failed.");
      result = kPoiSlotFailed;
      continue;
    }
    const bool empty = IsEmptyPoi(*point);
    if (csv) {
      std::printf("%d,%s\n", s + 1, empty ? "," : PointText(*point).c_str());
    } else {
      std::printf("POI#%d: %s\n", s + 1, empty ? "empty" : PointText(*point).c_str());
    }
  }
  std::fflush(stdout);
  return result;
}

}  // namespace

int RunPoi(WatchSession& session, const std::vector<std::string>& operands, bool csv) {
  if (operands.empty()) return UsageError("poi needs get, set or delete");
  const std::string& verb = operands[0];
  const std::vector<std::string> rest(operands.begin() + 1, operands.end());
  PoiSlotChoice slots{};
  PoiSlotTexts texts;
  if (verb == "get") {
    if (rest.empty()) slots = {true, true, true, true};
    if (!ChooseSlots(rest, slots)) return UsageError("POI slots are numbered 1 to 4");
  } else if (verb == "set") {
    if (rest.size() != 2) return UsageError("poi set needs SLOT LAT,LON");
    if (!ChooseSlots({rest[0]}, slots)) return UsageError("POI slots are numbered 1 to 4");
    if (!ParsePointText(rest[1])) {
      return UsageError("'" + rest[1] +
                        "' is not LAT,LON in degrees within -90..90,-180..180 with at most "
                        "seven decimals (e.g. 25.0619373,121.6457805)");
    }
    texts[rest[0][0] - '1'] = rest[1];
  } else if (verb == "delete") {
    if (rest.empty()) return UsageError("poi delete needs the SLOT numbers to delete");
    if (!ChooseSlots(rest, slots)) return UsageError("POI slots are numbered 1 to 4");
  } else {
    return UsageError("unknown poi action '" + verb + "' (get, set or delete)");
  }
  if (csv && verb != "get") return UsageError("--csv goes with poi get");

  if (!session.Connect()) return 1;
  int result = kPoiDone;
  if (verb == "get") {
    result = PrintPois(slots, csv);
  } else if (verb == "set") {
    result = UploadPois(slots, texts);
  } else if (platform.ui->AskYesNo("Delete " + SlotList(slots) + "?")) {
    result = DeletePois(slots);
  } else {
    result = kPoiSlotFailed;
  }
  session.Disconnect();
  return result == kPoiDone ? 0 : 1;
}

}  // namespace zq37::cli
