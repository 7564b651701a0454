#include "spacetime/centre_share.h"

namespace varnock {

long double centre_share(const AnalysisProgram& p, int lag, int cell) {
  if (!p.WEIGHTED_DEVIATIONS || lag == 0) return 1.0L;
  const auto at = static_cast<std::size_t>(cell);
  long double factors = 0.0L;
  for (const NeighbourTable::Listed& q : p.NEIGHBOUR_TABLE.neighbours(lag, at))
    factors += q.factor;
  return factors / p.NEIGHBOUR_TABLE.count(lag, at);
}

}  // namespace varnock
