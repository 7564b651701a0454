/*
 * Builds a run's neighbour table from its parameters and weights, and forms single neighbour sums
 * from it. CHECK_NEIGHBORS and the function from lag_one_sum both end in neighbour_sum, which gets
 * the neighbours and factors from find_neighbours and adds them up in visiting order. The last
 * three functions answer questions about a pattern on a lattice shape alone, with no table,
 * weights or present cells.
 */
#include "neighbours/neighbours.h"

#include <algorithm>
#include <cassert>

#include "data/lattice.h"
#include "neighbours/neighbour_table.h"
#include "neighbours/proximity_patterns.h"
#include "neighbours/weights.h"

namespace varnock {

NeighbourTable build_neighbour_table(const ParameterSet& run, const WeightState& w) {
  NeighbourInputs in;
  in.mask = run.MASK;
  in.rows = run.ROWS;
  in.columns = run.COLUMNS;
  // At least lag 1 is built even when the run's largest lag is 0, because lag_one_sum asks the
  // table for lag 1.
  const int max_lag = std::max<int>(run.MAX_SPACE_LAG, 1);
  // A run's lag order stays within the edition's weight table; the orders
  // beyond it, which only the enumeration itself is asked about, weigh 1.
  for (int lag = 0; lag <= max_lag; ++lag)
    in.weight.push_back(lag <= edition::SPACE_LAG_LIMIT ? static_cast<long double>(w.WEIGHT[lag])
                                                        : 1.0L);
  in.barrier = run.BARRIER;
  if (run.BARRIER) {
    in.bar_strength.assign(static_cast<std::size_t>(run.COLUMNS), 1.0L);
    // Entry k is the boundary between columns k and k + 1, so a lattice of 4 columns fills 1 to 3
    // and entry 0 keeps its unused 1.
    for (int k = 1; k < run.COLUMNS; ++k)
      in.bar_strength[static_cast<std::size_t>(k)] = w.BAR_STRENGTH[k];
  }
  return NeighbourTable(std::move(in));
}

void CHECK_NEIGHBORS(const NeighbourTable& table, const LatticeState& lattices, std::int16_t LAG,
                     std::int16_t R1, std::int16_t C1, bool ONE, REAL& SUM, std::int16_t& COUNT) {
  neighbour_sum(table, ONE ? lattices.LATTICE1.LAT1 : lattices.LATTICE2.LAT2, LAG, R1, C1, SUM,
                COUNT);
}

// The returned function holds the table by reference, so the table must outlive it.
LagOneSum lag_one_sum(const NeighbourTable& table) {
  return [&table](const SPACE& lattice, std::int16_t R1, std::int16_t C1, REAL& SUM,
                  std::int16_t& COUNT) { neighbour_sum(table, lattice, 1, R1, C1, SUM, COUNT); };
}

void neighbour_sum(const NeighbourTable& table, const SPACE& lattice, std::int16_t LAG,
                   std::int16_t R1, std::int16_t C1, REAL& SUM, std::int16_t& COUNT) {
  SUM = 0.0L;
  COUNT = 0;
  // Lag 0 is the cell's own value, taken without weight, barrier or a look at the present cells,
  // so COUNT is 1 whatever the table says of the cell.
  if (LAG == 0) {
    COUNT = 1;
    SUM = lattice(R1, C1);
    return;
  }
  // Every factor is formed before the first value is added.
  Neighbour found[MAX_NEIGHBOURS];
  const int n = find_neighbours(table, LAG, R1, C1, found);
  for (int i = 0; i < n; ++i)
    add_neighbour(SUM, found[i].factor, lattice(found[i].ROW, found[i].COL));
  COUNT = static_cast<std::int16_t>(n);
}

int find_neighbours(const NeighbourTable& table, int LAG, int R1, int C1,
                    Neighbour (&out)[MAX_NEIGHBOURS]) {
  int COUNT = 0;
  table.for_each_neighbour(LAG, R1, C1, [&](int ROW, int COL) {
    assert(COUNT < MAX_NEIGHBOURS);
    out[COUNT] = {table.factor(LAG, C1, COL), static_cast<std::int16_t>(ROW),
                  static_cast<std::int16_t>(COL)};
    ++COUNT;
  });
  return COUNT;
}

int neighbour_count(MASK_TYPE mask, int rows, int columns, int lag, int r, int c) {
  int count = 0;
  // Given the real centre instead of (0, 0), the enumeration yields lattice positions, which only
  // need the bounds test.
  for_each_candidate(pattern_of(mask), lag, r, c, [&](int row, int col) {
    if (inside_lattice(rows, columns, row, col)) ++count;
  });
  return count;
}

bool lag_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (neighbour_count(mask, rows, columns, lag, r, c) > 0) return true;
    }
  }
  return false;
}

// Stricter than lag_has_neighbour: for rook lag 2 on 3 x 3, corner (1, 1) reaches (3, 1), but all
// four candidates of the centre (2, 2) fall outside, so this is false while the other is true.
bool every_cell_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (neighbour_count(mask, rows, columns, lag, r, c) == 0) return false;
    }
  }
  return true;
}

}  // namespace varnock
