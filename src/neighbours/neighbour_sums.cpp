/*
 * Keeps the weighted neighbour sums of one analysis, each formed on first demand and then reused.
 * start_neighbour_sums sizes and clears the store and must run first. form_neighbour_sums then
 * fills one (time, lag) slot for the whole lattice, after having the run's table list that lag.
 */
#include "neighbours/neighbour_sums.h"

#include "data/lattice_series.h"
#include "base/parameters.h"
#include "base/work_tally.h"
#include "neighbours/neighbour_state.h"

namespace varnock {

void start_neighbour_sums(const ParameterSet& run, NeighbourState& n) {
  NeighbourSums& s = n.NEIGHBOUR_SUMS;
  assert(n.NEIGHBOUR_TABLE.rows() == run.ROWS && n.NEIGHBOUR_TABLE.columns() == run.COLUMNS &&
         n.NEIGHBOUR_TABLE.max_lag() >= run.MAX_SPACE_LAG);
  s.times = run.TIME;
  s.cells = run.ROWS * run.COLUMNS;
  s.lags = run.MAX_SPACE_LAG + 1;
  // Points into `n` itself, so `n` must stay in place while the sums are in use. A rebuilt table
  // needs a new start, since listed_ would still vouch for the old lists.
  s.table = &n.NEIGHBOUR_TABLE;
  const std::size_t lag_cells = static_cast<std::size_t>(s.lags) * s.cells;
  s.sum_.assign(static_cast<std::size_t>(s.times) * lag_cells, REAL());
  s.formed_.assign(static_cast<std::size_t>(s.times) * s.lags, false);
  s.listed_.assign(s.lags, false);
}

void form_neighbour_sums(NeighbourState& n, WorkTally& TALLY, int time, int lag,
                         const LatticeSeries& series) {
  NeighbourSums& s = n.NEIGHBOUR_SUMS;
  if (s.formed_[s.slot(time, lag)]) return;
  NeighbourTable& table = *s.table;
  if (!s.listed_[lag]) {
    // Listing visits every neighbour once, as forming one lattice's sums does.
    table.list(lag);
    s.listed_[lag] = true;
    if (lag > 0) TALLY.neighbour_visits += table.lag_visits(lag);
  }
  assert(series.rows() == table.rows() && series.columns() == table.columns() &&
         time <= series.times());
  const double* values = series.binary64_time(time);
  // The lags of one cell lie side by side: with 9 cells and 2 lags, time 2 at lag 1 starts at 1 *
  // 9 * 2 + 1 = 19, and the next cell is at 21.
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
    TALLY.neighbour_visits += table.lag_visits(lag);
  }
  s.formed_[s.slot(time, lag)] = true;
}

}  // namespace varnock
