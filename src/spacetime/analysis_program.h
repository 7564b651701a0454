// The state that the consumers above the analyses read (the figure
// collector, the permutation tests), gathered from the layers' own structs:
// the shared state, the data preparation's, the neighbourhood's, the
// analyses' settings and the correlation matrix RP. No procedure of the
// analyses takes it; they take AnalysisInputs.
#pragma once

#include "base/program_base.h"
#include "data/data_state.h"
#include "data/lattice.h"
#include "neighbours/neighbour_state.h"
#include "neighbours/weights.h"
#include "spacetime/analysis_inputs.h"
#include "spacetime/matrix.h"

namespace varnock {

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
