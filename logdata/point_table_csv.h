// The point table as a CSV file: every row from the heading row to the last,
// every column, in the lines of csv_row.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "logdata/point_table.h"

namespace zq37 {

// Appends the CSV line of one row.
void AppendPointTableCsvRow(const PointTable& table, uint32_t row, std::string& out);

// Writes the whole table to `out`; false when a write failed.
bool WritePointTableCsv(const PointTable& table, std::FILE* out);

}  // namespace zq37
