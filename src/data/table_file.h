// Tables of lattice data in delimited text (CSV, or semicolons or tabs, found
// from the header line), columns found by name in the header (letter case
// aside):
//
//   long form: row, col (or column), time (or t, or date) and the value: the
//              column named `value`, the one named by the caller, or the one
//              column left; one line per cell and time.
//   wide form: row and col, and one column per time, in the header's order
//              (no time column); each column's header is its time's label.
//
// Rows and columns are whole numbers from 1; row 1 is the top lattice row.
// Times are whole numbers from 1 (the time index itself) or ISO dates
// (YYYY-MM-DD, optionally with a time of day hh:mm or hh:mm:ss after a T or a
// blank), whose sorted order gives the time index. The lattice has as many
// rows, columns and times as the largest indices, or as the caller gives when
// not fewer. A cell absent from the table, or whose value is empty, NA or the
// caller's missing token, is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/input_refusal.h"
#include "data/lattice_series.h"

namespace varnock {

struct TableOptions {
  std::string value_column;  // the value column's name; empty: found as above
  std::string missing;       // a value text that marks a missing cell; empty: none
  int rows = 0, columns = 0, times = 0;  // the lattice's sizes where given; 0 otherwise
  double value_limit = 0;    // the largest magnitude a value may have; 0: any finite
};

struct TableData {
  LatticeSeries series;
  bool wide = false;
  // The label of each time (index 1 first): the dates of a long table, the
  // column headers of a wide one; empty for a long table with whole-number times.
  std::vector<std::string> time_labels;
  // Where each cell's value stands (series index order): its file line and
  // field number, 0 for a cell absent from the table.
  std::vector<std::uint32_t> lines;
  std::vector<std::uint32_t> fields;
  std::vector<std::string> headers;  // the header's fields, for naming a column
};

// Whether the text's first line is a header with the columns row and col (or
// column), so that it is read as a table rather than a data matrix file.
bool looks_like_table(std::string_view text);

// Reads the table; `name` names the file in a refusal. Throws InputRefusal,
// naming the line and the column, for: a missing or doubled column, a record
// with another number of fields than the header, an index that is not a whole
// number of at least 1 (or a time that is no date), times given both as
// numbers and as dates, a cell given twice, a value that is not a number (or
// beyond value_limit), an index beyond a size given, and a lattice that cannot
// be held in memory.
TableData read_table(std::string_view text, const std::string& name, const TableOptions& options);

// Whether `label` is an ISO date as the time column takes it (YYYY-MM-DD,
// optionally with a time of day).
bool is_date(std::string_view label);

// "line 12, column 4 (value)": the place of the series' cell i, for messages.
std::string table_place(const TableData& table, std::size_t i);

}  // namespace varnock
