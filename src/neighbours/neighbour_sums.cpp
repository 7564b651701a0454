#include "neighbours/neighbour_sums.h"

#include "data/lattice.h"
#include "neighbours/neighbour_program.h"

namespace varnock {
namespace {

// The neighbours of every cell at `lag` with their factors, and their counts,
// found as CHECK_NEIGHBORS finds them. Lag 0 is the cell itself.
void list_neighbours(NeighbourProgram& p, int lag) {
  NeighbourSums& s = p.NEIGHBOUR_SUMS;
  int visits = 0;
  Neighbour found[MAX_NEIGHBOURS];
  for (int r = 1; r <= p.ROWS; ++r) {
    for (int c = 1; c <= p.COLUMNS; ++c) {
      const std::size_t at = static_cast<std::size_t>(lag) * s.cells + (r - 1) * p.COLUMNS + c - 1;
      s.first_[at] = static_cast<int>(s.list_.size());
      if (lag == 0) {
        s.count_[at] = 1;
        continue;
      }
      const int n = find_neighbours(p, lag, r, c, found);
      for (int i = 0; i < n; ++i) {
        const int pair = (c - 1) * CMAX + found[i].COL - 1;
        s.factor_[static_cast<std::size_t>(lag) * CMAX * CMAX + pair] = found[i].factor;
        s.list_.push_back({static_cast<std::uint8_t>(found[i].ROW - 1),
                           static_cast<std::uint8_t>(found[i].COL - COL_FIRST),
                           static_cast<std::uint16_t>(pair)});
      }
      s.count_[at] = static_cast<std::int16_t>(n);
      visits += n;
    }
  }
  s.listed_[lag] = true;
  s.lag_visits_[lag] = visits;
  p.TALLY.neighbour_visits += static_cast<std::uint64_t>(visits);
}

}  // namespace

void start_neighbour_sums(NeighbourProgram& p) {
  NeighbourSums& s = p.NEIGHBOUR_SUMS;
  s.times = p.TIME;
  s.cells = p.ROWS * p.COLUMNS;
  s.lags = p.MAX_SPACE_LAG + 1;
  const std::size_t lag_cells = static_cast<std::size_t>(s.lags) * s.cells;
  s.sum_.assign(static_cast<std::size_t>(s.times) * lag_cells, REAL());
  s.formed_.assign(static_cast<std::size_t>(s.times) * s.lags, false);
  s.count_.assign(lag_cells, 0);
  s.listed_.assign(s.lags, false);
  s.first_.assign(lag_cells, 0);
  s.list_.clear();
  s.factor_.assign(static_cast<std::size_t>(s.lags) * CMAX * CMAX, 0.0L);
  s.lag_visits_.assign(s.lags, 0);
}

void form_neighbour_sums(NeighbourProgram& p, int time, int lag, const SPACE& lattice) {
  NeighbourSums& s = p.NEIGHBOUR_SUMS;
  if (s.formed_[s.slot(time, lag)]) return;
  if (!s.listed_[lag]) list_neighbours(p, lag);
  REAL* out = &s.sum_[static_cast<std::size_t>(time - 1) * s.cells * s.lags + lag];
  if (lag == 0) {
    for (int r = 1; r <= p.ROWS; ++r) {
      for (int c = 1; c <= p.COLUMNS; ++c, out += s.lags)
        *out = lattice(r, c);
    }
  } else {
    const std::size_t lag_start = static_cast<std::size_t>(lag) * s.cells;
    const long double* factor = &s.factor_[static_cast<std::size_t>(lag) * CMAX * CMAX];
    for (int cell = 0; cell < s.cells; ++cell, out += s.lags) {
      const NeighbourSums::Listed* n = s.list_.data() + s.first_[lag_start + cell];
      const NeighbourSums::Listed* end = n + s.count_[lag_start + cell];
      REAL SUM = 0.0L;
      for (; n != end; ++n)
        add_neighbour(SUM, factor[n->pair], lattice.cell[n->row][n->col]);
      *out = SUM;
    }
    p.TALLY.neighbour_visits += static_cast<std::uint64_t>(s.lag_visits_[lag]);
  }
  s.formed_[s.slot(time, lag)] = true;
}

}  // namespace varnock
