// The state of the analyses: the correlation matrix RP, on top of the
// neighbourhood state.
#pragma once

#include "neighbours/neighbour_program.h"
#include "spacetime/matrix.h"

namespace varnock {

struct AnalysisProgram : NeighbourProgram, CorrelationState {
  using NeighbourProgram::NeighbourProgram;
};

}  // namespace varnock
