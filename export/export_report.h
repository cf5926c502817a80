// What one export made and what it could not make, file by file, so that the
// closing line names only files that exist and a command-line run can tell
// success from failure.
#pragma once

#include <string>
#include <vector>

#include "link/ui.h"

namespace zq37 {

struct ExportReport {
  std::vector<std::string> made;     // file names, in the order they were made
  std::vector<std::string> notMade;  // file names

  bool EveryFileMade() const { return notMade.empty(); }
  // Adds the file to `notMade` and tells the user why: "run.gpx not made: ...".
  void NotMade(Ui& ui, const std::string& file, const std::string& why);
  // The same for files that fail together, in one line: "run.gpx and run.kml
  // not made: ...". A file is listed in `notMade` once, however often told.
  void NotMade(Ui& ui, const std::vector<std::string>& files, const std::string& why);
};

}  // namespace zq37
