// The whole-lattice sums of the binary64 analysis, each formed over the fixed
// row blocks and added in block order on any number of threads: the per-time
// sums of the first pass and the sums of products of the lag fields. The
// analysis writes its tables from them; the permutation tests form them again
// for every permuted series.
#pragma once

#include <vector>

#include "data/lattice_series.h"
#include "engine/block_sums.h"
#include "engine/gram_pass.h"
#include "engine/lattice_design.h"

namespace varnock {

TimeSums time_sums(const LatticeSeries& series, int threads);

// The centre of each time: the grand mean of the present values, or with
// `time_centring` the time's own mean (0 for a time without present cells).
std::vector<double> centres_of(const TimeSums& sums, bool time_centring);

// The sums of products of the space-time lag variables of `analysed`
// (block_sums.h), on `threads`, or by `pass` when it is not null.
GramSums space_time_gram(const LatticeSeries& analysed, const LatticeDesign& design, int K,
                         const std::vector<double>& centres, int threads,
                         const GramPass* pass = nullptr);

// The purely spatial analysis's sums of products of every time.
SpatialSums spatial_gram(const LatticeSeries& analysed, const LatticeDesign& design,
                         const std::vector<double>& means, int threads,
                         const GramPass* pass = nullptr);

}  // namespace varnock
