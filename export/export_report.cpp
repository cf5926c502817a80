#include "export/export_report.h"

namespace zq37 {

void ExportReport::NotMade(Ui& ui, const std::string& file, const std::string& why) {
  notMade.push_back(file);
  ui.AppendMemoLine(file + " not made: " + why);
}

}  // namespace zq37
