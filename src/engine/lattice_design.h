// What fixes the neighbours of a binary64 run at any lattice size: the
// lattice's shape, the proximity pattern, the lag weights and the barrier
// strengths. Built once per run from the parameters; every block reads it.
#pragma once

#include <vector>

#include "base/parameters.h"

namespace varnock {

struct LatticeDesign {
  int rows = 0;
  int columns = 0;
  MASK_TYPE mask = ROOK;
  int max_lag = 0;             // L >= 0
  std::vector<double> weight;  // [l], l = 0 .. L; [0] is never read
  bool barrier = false;
  // [k], k = 1 .. columns: the strength between columns k and k + 1; [0] unused.
  std::vector<double> bar_strength;
  // The factors multiply each neighbour's deviation from the centre instead
  // of its value (run's --weight-deviations): the centre term below is 0.
  bool weight_deviations = false;
};

// The weights of schemes 1 to 3 (binary, 1 / l, 1 / l^2) for lags 0 .. L.
std::vector<double> scheme_weights(int scheme, int max_lag);

// The largest spatial lag at which some cell of a rows x columns lattice has a
// candidate inside the lattice under `mask` (0 when none has one at lag 1).
int largest_lag_with_a_neighbour(MASK_TYPE mask, int rows, int columns);

}  // namespace varnock
