/*
 * Collects each file an export could not make, listing it only once, and tells the user in one
 * line why.
 */
#include "export/export_report.h"

#include <algorithm>

namespace zq37 {

void ExportReport::NotMade(Ui& ui, const std::string& file, const std::string& why) {
  NotMade(ui, std::vector<std::string>{file}, why);
}

void ExportReport::NotMade(Ui& ui, const std::vector<std::string>& files, const std::string& why) {
  std::string names;
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::find(notMade.begin(), notMade.end(), files[i]) == notMade.end()) {
      notMade.push_back(files[i]);
    }
    // Joins the names as a list: "a", "a and b", "a, b and c".
    names += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i];
  }
  ui.AppendFailureLine(names + " not made: " + why);
}

}  // namespace zq37
