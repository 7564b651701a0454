/*
 * Derives the lag weights and, for a pattern, the largest lag that the lattice's size leaves room
 * for; both depend on their arguments and fixed pattern tables alone.
 */
#include "engine/lattice_design.h"

#include <algorithm>

#include "neighbours/proximity_patterns.h"

namespace varnock {

std::vector<double> scheme_weights(int scheme, int max_lag) {
  std::vector<double> w(static_cast<std::size_t>(max_lag) + 1, 1.0);
  for (int l = 1; l <= max_lag; ++l) {
    if (scheme == 2) w[l] = 1.0 / l;
    // The cast comes before the product, so a large l cannot overflow int.
    if (scheme == 3) w[l] = 1.0 / (static_cast<double>(l) * l);
  }
  return w;
}

int largest_lag_with_a_neighbour(MASK_TYPE mask, int rows, int columns) {
  const int reach_rows = rows - 1, reach_columns = columns - 1;
  switch (mask) {
    case ROOK:
    case QUEEN:
    case SQUARE:
      return std::max(reach_rows, reach_columns);
    case BISHOP:
      // A diagonal step moves equally far in both directions, so the shorter side is the limit: 3
      // rows by 10 columns give 2.
      return std::min(reach_rows, reach_columns);
    case X:
      return reach_columns;
    case Y:
      return reach_rows;
    case BESAG: {
      // The fixed cell sets: the last lag one of whose cells fits.
      const ProximityPattern& pattern = pattern_of(BESAG);
      int largest = 0;
      for (int l = 1; l <= static_cast<int>(pattern.by_lag.size()); ++l) {
        for (const Offset& o : pattern.by_lag[static_cast<std::size_t>(l - 1)]) {
          if (std::abs(o.row) <= reach_rows && std::abs(o.col) <= reach_columns) largest = l;
        }
      }
      return largest;
    }
  }
  return 0;
}

}  // namespace varnock
