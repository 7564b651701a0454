// The state of the neighbourhood layer that outlives one procedure: the run's
// neighbour table and the neighbour sums of the running analysis. The lag
// weights and barrier strengths are WeightState (neighbours/weights.h).
#pragma once

#include "neighbours/neighbour_sums.h"
#include "neighbours/neighbour_table.h"

namespace varnock {

struct NeighbourState {
  // The run's neighbours (build_neighbour_table, after SELECT_WEIGHT).
  NeighbourTable NEIGHBOUR_TABLE;
  // The neighbour sums of the running analysis (start_neighbour_sums).
  NeighbourSums NEIGHBOUR_SUMS;
};

}  // namespace varnock
