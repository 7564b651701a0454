// The tables of the permutation tests, from the engine's summaries: each
// table's tested values with their Holm and Benjamini-Hochberg adjustments and
// the table's global test, written through the table writer. The classic
// analysis's tests and those of the binary64 analysis share them, so both
// give the same rows under the same names.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/table_writer.h"
#include "inference/permutation_engine.h"

namespace varnock {

// A tested value of a table: its summary and its adjusted p-values.
struct TestedCell {
  const ValueSummary* summary = nullptr;  // nullptr: not tested
  double holm = 0.0, fdr = 0.0;
};

// The tested values of one table and time, with their adjusted p-values and
// the global test; `index(k, l)` is the value of a cell in the permutation
// result, -1 where the cell is not tested.
struct TableTests {
  int row_first, row_last, first_lag, last_lag;
  std::vector<TestedCell> cells;  // [k - row_first][l - first_lag]
  bool has_global = false;
  double p_global = 0.0;

  TestedCell& at(int k, int l) {
    return cells[static_cast<std::size_t>((k - row_first) * (last_lag - first_lag + 1) +
                                          (l - first_lag))];
  }
};

// `index(k, l)`: the value of cell (k, l) in `result`, -1 where it is not
// tested; k runs over row_first .. row_last, l over first_lag .. last_lag.
TableTests table_tests(const PermutationResult& result, int row_first, int row_last, int first_lag,
                       int last_lag, const std::function<int(int, int)>& index);

// One table of summaries: the number of permutations and the seed when the
// table has a heading, then for each statistic one row per temporal lag order
// (0 alone in the purely spatial analysis), the columns the spatial lag
// orders; last the global test's row.
void write_summaries(TableWriter& tables, int permutations, std::uint64_t seed, Table table,
                     int time, TableTests& t);

}  // namespace varnock
