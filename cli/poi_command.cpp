// zq37 poi get [SLOT...] | set SLOT LAT,LON | delete SLOT...: the watch's
// four points of interest, numbered 1 to 4 as in the window. get reads the
// named slots (all four when none is named) and prints one line per slot as
// the window logs it; set writes one point given in degrees
// ("-33.5012345,18.4"); delete asks, then deletes the named slots.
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

}  // namespace

int RunPoi(WatchSession& session, const std::vector<std::string>& operands) {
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

  if (!session.Connect()) return 1;
  int result = kPoiDone;
  if (verb == "get") {
    result = DownloadPois(slots, texts);
  } else if (verb == "set") {
    result = UploadPois(slots, texts);
  } else if (platform.ui->AskYesNo(" Delete " + SlotList(slots) + "?")) {
    result = DeletePois(slots);
  } else {
    result = kPoiSlotFailed;
  }
  session.Disconnect();
  return result == kPoiDone ? 0 : 1;
}

}  // namespace zq37::cli
