// The state of the analyses: the correlation matrix RP, on top of the
// neighbourhood state.
#pragma once

#include "neighbours/neighbour_program.h"
#include "spacetime/matrix.h"

namespace varnock {

struct AnalysisProgram : NeighbourProgram, CorrelationState {
  using NeighbourProgram::NeighbourProgram;
  // The space-time lag variables are deviations from each time's own mean
  // MEAN[t] instead of the grand mean (the batch front end's --centre time).
  bool TIME_CENTRING = false;
  // The lag weights and barrier factors multiply each neighbour's deviation
  // from the centre instead of its value (--weight-deviations): the lag
  // variable of a cell is sum(factor (x_q - centre)) / COUNT.
  bool WEIGHTED_DEVIATIONS = false;
};


}  // namespace varnock
