// The state the classic analyses read and write, gathered: the shared state,
// the data preparation's, the neighbourhood's and the correlation matrix RP.
#pragma once

#include "base/program_base.h"
#include "data/data_state.h"
#include "data/lattice.h"
#include "neighbours/neighbour_state.h"
#include "neighbours/weights.h"
#include "spacetime/matrix.h"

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

struct AnalysisProgram : ProgramBase,
                         DataState,
                         LatticeState,
                         WeightState,
                         NeighbourState,
                         CorrelationState,
                         AnalysisSettings {
  using ProgramBase::ProgramBase;
  // The scratch files first, then the channels.
  void close_files() override {
    TEMP_FILE1.close();
    TEMP_FILE2.close();
    ProgramBase::close_files();
  }
};

}  // namespace varnock
