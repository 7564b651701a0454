// The state of the neighbourhood layer: the lag weights and barrier strengths
// and the neighbour sums of the analysis, on top of the data preparation state.
#pragma once

#include "data/data_program.h"
#include "neighbours/neighbour_sums.h"
#include "neighbours/neighbour_table.h"
#include "neighbours/neighbours.h"
#include "neighbours/weights.h"

namespace varnock {

struct NeighbourProgram : DataProgram, WeightState {
  using DataProgram::DataProgram;

  void NEIGHBOUR_SUM(std::int16_t LAG, std::int16_t R1, std::int16_t C1, bool ONE, REAL& SUM,
                     std::int16_t& COUNT) const override {
    CHECK_NEIGHBORS(*this, LAG, R1, C1, ONE, SUM, COUNT);
  }

  // The run's neighbours (build_neighbour_table, after SELECT_WEIGHT).
  NeighbourTable NEIGHBOUR_TABLE;
  // The neighbour sums of the running analysis (start_neighbour_sums).
  NeighbourSums NEIGHBOUR_SUMS;
};

}  // namespace varnock
