// The state of the data preparation that is not the lattices: the data matrix
// file and whether the first run's reading has finished. The series, the
// lattice buffers, the scratch files and the per-time statistics are
// LatticeState (data/lattice.h).
#pragma once

#include "data/data_matrix_file.h"

namespace varnock {

struct DataState {
  DataMatrixFile IN_FILE;   // bound to the data file name at start-up
  bool FIRST_TIME = true;   // until the data reading of the first run has finished
};

}  // namespace varnock
