// The data matrix file read in one pass, for lattices of any size: every
// value parsed straight into binary64, where each line's values stand, and the
// first value that is not a number the program's reals hold. The rules are
// those of DataMatrixFile and of the scan of the batch checks: characters
// 0..32 separate values, a line ends at LF, CR or CR LF, Ctrl-Z ends the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_matrix_scan.h"
#include "data/lattice_series.h"

namespace varnock {

struct DataMatrixValues {
  std::vector<double> values;  // in the order of the file
  // Each line that holds values: its number (from 1), its first value and
  // how many it holds, and where its text starts.
  struct Line {
    int number;
    std::size_t first;
    int count;
    std::size_t text_start;
  };
  std::vector<Line> lines;
  bool has_bad_value = false;
  bool bad_value_out_of_range = false;  // a number, but beyond the range of REAL
  DataMatrixScan::BadValue bad_kind = DataMatrixScan::BadValue::NOT_A_NUMBER;
  TextPlace bad_place;
  std::string bad_text;  // its first 40 characters
  std::size_t missing = 0;  // values that are the missing token (NaN in `values`)

  // The line and column of value k.
  TextPlace place_of(std::size_t k, std::string_view text) const;
};

// Stops reading at the first bad value. A value that is `missing` (when not
// empty) is a missing cell: a quiet NaN in `values`, counted in `missing`.
// The text is cut at line starts into up to `pieces` pieces (line_pieces),
// read on as many threads; the result is that of one reading from the start,
// its first bad value the first in the file's order.
DataMatrixValues read_data_matrix_values(std::string_view text, std::string_view missing = {},
                                         int pieces = 1);

// The starts of up to `count` pieces of about equal length, each the start of
// a line (a CR LF is never cut), then text.size(): fewer pieces where the
// text has fewer lines.
std::vector<std::size_t> line_pieces(std::string_view text, int count);

// The layout the file shows without doubt: one lattice row per line, every
// line with the same number of values, the times as blocks of equally many
// lines with blank lines between them. Any size.
std::optional<LatticeLayout> shown_layout(const DataMatrixValues& read);

// The lines that hold values (for the messages on a file's shape).
ValueLines value_lines(const DataMatrixValues& read);

// How a run's reading (`columns` values per lattice row, the rest of the row's
// last line skipped) takes the values.
LatticeFit fit_lattice(const DataMatrixValues& read, std::string_view text, int rows, int columns,
                       int times);

// The lattice series of the values (which it takes over, leaving the lines for
// place_of), rows x columns x
// times of them, in reading order; the missing token's cells missing.
LatticeSeries series_of(DataMatrixValues&& read, int rows, int columns, int times);

}  // namespace varnock
