#include "neighbours/neighbour_sums.h"

#include "data/lattice_series.h"
#include "neighbours/neighbour_program.h"

namespace varnock {

void start_neighbour_sums(NeighbourProgram& p) {
  NeighbourSums& s = p.NEIGHBOUR_SUMS;
  assert(p.NEIGHBOUR_TABLE.rows() == p.ROWS && p.NEIGHBOUR_TABLE.columns() == p.COLUMNS &&
         p.NEIGHBOUR_TABLE.max_lag() >= p.MAX_SPACE_LAG);
  s.times = p.TIME;
  s.cells = p.ROWS * p.COLUMNS;
  s.lags = p.MAX_SPACE_LAG + 1;
  s.table = &p.NEIGHBOUR_TABLE;
  const std::size_t lag_cells = static_cast<std::size_t>(s.lags) * s.cells;
  s.sum_.assign(static_cast<std::size_t>(s.times) * lag_cells, REAL());
  s.formed_.assign(static_cast<std::size_t>(s.times) * s.lags, false);
  s.listed_.assign(s.lags, false);
}

void form_neighbour_sums(NeighbourProgram& p, int time, int lag, const LatticeSeries& series) {
  NeighbourSums& s = p.NEIGHBOUR_SUMS;
  if (s.formed_[s.slot(time, lag)]) return;
  NeighbourTable& table = *s.table;
  if (!s.listed_[lag]) {
    // Listing visits every neighbour once, as forming one lattice's sums does.
    table.list(lag);
    s.listed_[lag] = true;
    if (lag > 0) p.TALLY.neighbour_visits += table.lag_visits(lag);
  }
  assert(series.rows() == p.ROWS && series.columns() == p.COLUMNS && time <= series.times());
  const double* values = series.binary64_time(time);
  REAL* out = &s.sum_[static_cast<std::size_t>(time - 1) * s.cells * s.lags + lag];
  if (lag == 0) {
    for (int cell = 0; cell < s.cells; ++cell, out += s.lags)
      *out = values[cell];
  } else {
    for (int cell = 0; cell < s.cells; ++cell, out += s.lags) {
      REAL SUM = 0.0L;
      for (const NeighbourTable::Listed& n : table.neighbours(lag, cell))
        add_neighbour(SUM, n.factor, values[table.cell_index(n.row, n.col)]);
      *out = SUM;
    }
    p.TALLY.neighbour_visits += table.lag_visits(lag);
  }
  s.formed_[s.slot(time, lag)] = true;
}

}  // namespace varnock
