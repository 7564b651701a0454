// What a classic analysis reads and writes besides its correlation matrix:
// each part is a layer's own state, held by the caller (the run's Program, or
// a test) and passed in.
#pragma once

#include <type_traits>

#include "base/parameters.h"
#include "base/table_writer.h"
#include "base/work_tally.h"
#include "data/lattice.h"
#include "neighbours/neighbour_state.h"

namespace varnock {

// How the lag variables are centred and weighted.
struct AnalysisSettings {
  // The space-time lag variables are deviations from each time's own mean
  // MEAN[t] instead of the grand mean (the batch front end's --centre time).
  bool TIME_CENTRING = false;
  // The lag weights and barrier factors multiply each neighbour's deviation
  // from the centre instead of its value (--weight-deviations): the lag
  // variable of a cell is sum(factor (x_q - centre)) / COUNT.
  bool WEIGHTED_DEVIATIONS = false;
};

struct AnalysisInputs {
  // Binds every part to the one object that holds them all.
  template <typename State>
    requires(!std::is_same_v<State, AnalysisInputs>)
  explicit AnalysisInputs(State& s)
      : run(s), settings(s), lattices(s), neighbours(s), TABLES(s.TABLES), TALLY(s.TALLY) {}
  AnalysisInputs(const ParameterSet& r, const AnalysisSettings& a, LatticeState& l,
                 NeighbourState& n, TableWriter& tables, WorkTally& tally)
      : run(r), settings(a), lattices(l), neighbours(n), TABLES(tables), TALLY(tally) {}

  // ROWS, COLUMNS, CELLS, TIME, MAX_TEMP_LAG, MAX_SPACE_LAG.
  const ParameterSet& run;
  const AnalysisSettings& settings;
  // SERIES, MEAN and GRAND_MEAN are read; the lattice buffers LATTICE1/2 are
  // left with a lattice of the series, as the records of a run hold them.
  LatticeState& lattices;
  // NEIGHBOUR_TABLE is read (and lists its lags); NEIGHBOUR_SUMS is written.
  NeighbourState& neighbours;
  // The tables go out through it.
  TableWriter& TABLES;
  // The inner work is added to it.
  WorkTally& TALLY;
};

}  // namespace varnock
