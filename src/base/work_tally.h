// A tally of the analysis's inner work, for the benchmark: it shows how far the
// work of a run is from its minimum.
#pragma once

#include <cstdint>

namespace varnock {

struct WorkTally {
  // Neighbour values read into the lag-weighted neighbour sums of the
  // analyses, and neighbours looked up to list them.
  std::uint64_t neighbour_visits = 0;
  // Products added into the sums of squares and the sums of products of the
  // correlations.
  std::uint64_t multiply_adds = 0;
};

}  // namespace varnock
