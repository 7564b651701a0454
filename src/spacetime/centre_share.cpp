/*
 * Averages the factors, 0.5 and 1 giving 0.75; the division needs a positive count, which the
 * callers test before they ask.
 */
#include "spacetime/centre_share.h"

namespace varnock {

long double centre_share(const AnalysisInputs& in, int lag, int cell) {
  if (!in.settings.WEIGHTED_DEVIATIONS || lag == 0) return 1.0L;
  const auto at = static_cast<std::size_t>(cell);
  long double factors = 0.0L;
  for (const NeighbourTable::Listed& q : in.neighbours.NEIGHBOUR_TABLE.neighbours(lag, at))
    factors += q.factor;
  return factors / in.neighbours.NEIGHBOUR_TABLE.count(lag, at);
}

}  // namespace varnock
