// The CSV copy of a log's point table (base + ".csv"): every row from the
// heading row to the last, every cell in double quotes, exactly the table
// that "Load SBP " shows for the file and `zq37 table` prints.
#pragma once

#include <optional>
#include <string>
#include <thread>

#include "export/export_report.h"
#include "export/output_file.h"
#include "link/ui.h"
#include "logdata/point_table.h"

namespace zq37 {

// Saves the table as `path` and adds the path and " CSV file created." to
// the message log; a file that cannot be written is reported as not made.
bool SaveGridAsCsv(const PointTable& table, const std::string& path, Ui& ui, ExportReport& report);

// The CSV copy of an SBP file's table, written on a thread of its own while
// the other files of the export are made, so a large log costs the time of
// the slower half rather than the sum. Finish() puts the file in place and
// reports it as SaveGridAsCsv does, in the order the caller chooses; the
// worker never talks to the user.
class GridCsvInBackground {
 public:
  GridCsvInBackground(std::string sbpPath, std::string csvPath);
  // Waits for the worker; a file not finished is dropped.
  ~GridCsvInBackground();
  GridCsvInBackground(const GridCsvInBackground&) = delete;
  GridCsvInBackground& operator=(const GridCsvInBackground&) = delete;

  bool Finish(Ui& ui, ExportReport& report);

 private:
  std::string sbpPath_;
  std::string csvPath_;
  OutputFile out_;
  bool tableRead_ = false;
  std::thread worker_;
};

// The point table of the SBP file, as loading it would fill the window's;
// the window's own table is left alone. Nothing when the file cannot be read.
std::optional<PointTable> PointTableOfFile(const std::string& sbpPath);

}  // namespace zq37
