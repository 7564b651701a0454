// The state of the data preparation layer: the data matrix file, the lattice
// buffers, the scratch files and the per-time statistics, on top of the shared
// state.
#pragma once

#include <cstdint>

#include "base/program_base.h"
#include "data/data_matrix_file.h"
#include "data/lattice.h"

namespace varnock {

struct DataState {
  DataMatrixFile IN_FILE;   // bound to the data file name at start-up
  bool FIRST_TIME = true;   // until the data reading of the first run has finished
};

struct DataProgram : ProgramBase, LatticeState, DataState {
  using ProgramBase::ProgramBase;

  // The weighted neighbour sum and count of (R1, C1) at LAG from LATTICE1 (ONE)
  // or LATTICE2, which spatial differencing needs. The layer above provides it:
  // CHECK_NEIGHBORS on the run's neighbour table, which this layer cannot see.
  virtual void NEIGHBOUR_SUM(std::int16_t LAG, std::int16_t R1, std::int16_t C1, bool ONE,
                             REAL& SUM, std::int16_t& COUNT) const = 0;

  void close_files() override;
};

}  // namespace varnock
