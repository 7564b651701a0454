#include "neighbours/neighbours.h"

#include <algorithm>
#include <cassert>

#include "neighbours/neighbour_program.h"
#include "neighbours/neighbour_table.h"
#include "neighbours/proximity_patterns.h"

namespace varnock {

void build_neighbour_table(NeighbourProgram& p) {
  NeighbourInputs in;
  in.mask = p.MASK;
  in.rows = p.ROWS;
  in.columns = p.COLUMNS;
  const int max_lag = std::max<int>(p.MAX_SPACE_LAG, 1);
  // A run's lag order stays within the edition's weight table; the orders
  // beyond it, which only the enumeration itself is asked about, weigh 1.
  for (int lag = 0; lag <= max_lag; ++lag)
    in.weight.push_back(lag <= edition::SPACE_LAG_LIMIT ? static_cast<long double>(p.WEIGHT[lag]) : 1.0L);
  in.barrier = p.BARRIER;
  if (p.BARRIER) {
    in.bar_strength.assign(static_cast<std::size_t>(p.COLUMNS), 1.0L);
    for (int k = 1; k < p.COLUMNS; ++k)
      in.bar_strength[static_cast<std::size_t>(k)] = p.BAR_STRENGTH[k];
  }
  p.NEIGHBOUR_TABLE = NeighbourTable(std::move(in));
}

void CHECK_NEIGHBORS(const NeighbourProgram& p, std::int16_t LAG, std::int16_t R1, std::int16_t C1,
                     bool ONE, REAL& SUM, std::int16_t& COUNT) {
  const SPACE& lattice = ONE ? p.LATTICE1.LAT1 : p.LATTICE2.LAT2;
  SUM = 0.0L;
  COUNT = 0;
  if (LAG == 0) {
    COUNT = 1;
    SUM = lattice(R1, C1);
    return;
  }
  // Every factor is formed before the first value is added.
  Neighbour found[MAX_NEIGHBOURS];
  const int n = find_neighbours(p, LAG, R1, C1, found);
  for (int i = 0; i < n; ++i)
    add_neighbour(SUM, found[i].factor, lattice(found[i].ROW, found[i].COL));
  COUNT = static_cast<std::int16_t>(n);
}

int find_neighbours(const NeighbourProgram& p, int LAG, int R1, int C1,
                    Neighbour (&out)[MAX_NEIGHBOURS]) {
  const NeighbourTable& table = p.NEIGHBOUR_TABLE;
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

bool every_cell_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (neighbour_count(mask, rows, columns, lag, r, c) == 0) return false;
    }
  }
  return true;
}

}  // namespace varnock
