// The lag-weighted neighbour sums of a run's analysis, each formed once.
//
// For a (time, spatial lag order, cell) the analysis needs, the SUM and COUNT
// that CHECK_NEIGHBORS gives for that cell of that time's lattice, bit for bit:
// the same neighbours in the same visiting order, the same factors, the same
// rounding of the running sum at every neighbour (add_neighbour). The
// neighbours of every (lag, cell) with their factors are listed once per run,
// when the lag is first formed; a sum is formed when its (time, lag) is first
// asked for, so that a fault in forming it (an overflow) comes where the
// analysis first needs it.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "base/profile.h"
#include "neighbours/neighbour_table.h"
#include "neighbours/neighbours.h"

namespace varnock {

class LatticeSeries;
struct NeighbourState;
struct ParameterSet;
struct WorkTally;

// Cells are numbered row after row from 0: (r, c) is (r - 1) * COLUMNS + c - 1.
// The procedures below fill it; the analyses read it. The neighbours and their
// factors come from the run's neighbour table, listed lag by lag when a lag is
// first formed.
struct NeighbourSums {
  bool formed(int time, int lag) const { return formed_[slot(time, lag)]; }
  // The sums of one cell of a time at the lags 0 .. lags - 1; only the formed
  // lags hold their sums.
  const REAL* sums(int time, int cell) const {
    assert(time >= 1 && time <= times && cell >= 0 && cell < cells);
    return &sum_[(static_cast<std::size_t>(time - 1) * cells + cell) * lags];
  }
  // The COUNT of a cell at a listed lag: the same at every time.
  std::int16_t count(int lag, int cell) const {
    assert(lag >= 0 && lag < lags && listed_[lag]);
    return static_cast<std::int16_t>(table->count(lag, cell));
  }

  std::size_t slot(int time, int lag) const {
    assert(time >= 1 && time <= times && lag >= 0 && lag < lags);
    return static_cast<std::size_t>(time - 1) * lags + lag;
  }

  int times = 0, cells = 0, lags = 0;
  NeighbourTable* table = nullptr;   // the run's, set by start_neighbour_sums
  std::vector<REAL> sum_;            // [time - 1][cell][lag]
  std::vector<bool> formed_;         // [time - 1][lag]
  std::vector<bool> listed_;         // [lag]: listed for this analysis
};

// Forgets every sum and list: the start of an analysis, for times 1 .. TIME
// and lags 0 .. MAX_SPACE_LAG, with the run's neighbour table.
// Reads TIME, ROWS, COLUMNS, MAX_SPACE_LAG of `run` and NEIGHBOUR_TABLE of `n`;
// writes NEIGHBOUR_SUMS of `n`.
void start_neighbour_sums(const ParameterSet& run, NeighbourState& n);

// Forms the sums of every cell of the lattice of `time` of `series` at `lag`,
// unless they are formed; lists the lag's neighbours first when they are not.
// The series has the lattice of the sums' table. Writes NEIGHBOUR_TABLE (its
// listed lags) and NEIGHBOUR_SUMS of `n`, and the neighbour visits to TALLY.
void form_neighbour_sums(NeighbourState& n, WorkTally& TALLY, int time, int lag,
                         const LatticeSeries& series);

}  // namespace varnock
