// The CSV copy of a log's point table (base + ".csv"): every row from the
// heading row to the last, every cell in double quotes, exactly the table
// that "Load SBP " shows for the file and `zq37 table` prints.
#pragma once

#include <optional>
#include <string>

#include "export/export_report.h"
#include "link/ui.h"
#include "logdata/point_table.h"

namespace zq37 {

// Saves the table as `path` and adds the path and " CSV file created." to
// the message log; a file that cannot be written is reported as not made.
bool SaveGridAsCsv(const PointTable& table, const std::string& path, Ui& ui, ExportReport& report);

// The point table of the SBP file, as loading it would fill the window's;
// the window's own table is left alone. Nothing when the file cannot be read.
std::optional<PointTable> PointTableOfFile(const std::string& sbpPath);

}  // namespace zq37
