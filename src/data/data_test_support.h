// Test support for the data preparation tests: a fixture of the data layer's
// state set up for one call of READ_DATA on a data matrix file "data.txt" of
// its temporary directory, and the reading of lattice elements out of the
// scratch files.
#pragma once

#include <string>
#include <vector>

#include "data/lattice.h"
#include "data/read_data.h"
#include "helpers/layer_test.h"
#include "neighbours/neighbour_table.h"
#include "neighbours/neighbours.h"
#include "neighbours/weights.h"

namespace varnock::testing {

class ReadDataTest : public ReportedLayerTest<DataLayer> {
 protected:
  ReadDataTest() { p.FIRST_TIME = true; }

  // The parameters of a run on data.txt (no barriers, weight 1 at every lag),
  // derived as the run driver derives them.
  void set_run(int rows, int columns, int times, int transform_code, bool temp_diff = false,
               bool space_diff = false) {
    p.ROWS = static_cast<std::int16_t>(rows);
    p.COLUMNS = static_cast<std::int16_t>(columns);
    p.MAX_TIME = static_cast<std::int16_t>(times);
    p.TRANSFORM_CODE = static_cast<std::int16_t>(transform_code);
    p.T_FLAG = temp_diff ? 1 : 0;
    p.S_FLAG = space_diff ? 1 : 0;
    p.B_FLAG = 0;
    p.MAX_TEMP_LAG = 0;  // READ_DATA does not look at it; no reconciliation note
    derive();
    for (REAL& w : weights.WEIGHT)
      w = 1.0L;
    for (REAL& b : weights.BAR_STRENGTH)
      b = 1.0L;
    p.IN_FILE.bind(dir.file("data.txt"), &p.keyboard);
  }

  // A later run without transformation and without differencing: READ_DATA
  // writes nothing and does not pause, so only the lattices are looked at.
  void set_quiet_run(int rows, int columns, int times) {
    set_run(rows, columns, times, 0);
    p.FIRST_TIME = false;
  }

  // READ_DATA as the run driver calls it, with the lag-1 sums of the run's
  // neighbour table.
  void read_data() {
    table = build_neighbour_table(p, weights);
    READ_DATA(p, p, p, lag_one_sum(table));
  }

  // The data matrix file and the scratch files.
  void write_data(std::string_view text) { write_file(dir.file("data.txt"), text); }
  std::string scratch1() { return read_file(dir.file("Temp1")); }
  std::string scratch2() { return read_file(dir.file("Temp2")); }

  WeightState weights;
  NeighbourTable table;
};

// Element [i, j] of record `record` in the bytes of a scratch file.
inline long double element(const std::string& file, int record, int i, int j) {
  const std::size_t at = static_cast<std::size_t>(record) * RECORD_SIZE +
                         static_cast<std::size_t>(((i - 1) * 29 + (j + 8)) * REAL::FILE_BYTES);
  if (at + REAL::FILE_BYTES > file.size()) return -999999.0L;  // not in the file
  return REAL::decode(reinterpret_cast<const unsigned char*>(file.data() + at));
}

// Rows 1..rows, columns 1..columns of one record, row after row.
inline std::vector<long double> record_values(const std::string& file, int record, int rows,
                                              int columns) {
  std::vector<long double> values;
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j)
      values.push_back(element(file, record, i, j));
  }
  return values;
}

}  // namespace varnock::testing
