// The sums of the binary64 analysis, block by block. Each function forms the
// sums of the centre rows [a, b) of the lattice from the rows it needs (its
// own and the halo); the add_* functions add one block's sums to a total.
// The analysis adds the blocks of the fixed partition (row_blocks) in block
// order, on any number of threads; a distributed run would form its own
// blocks and add every block's sums in the same order.
#pragma once

#include <vector>

#include "data/lattice_series.h"
#include "engine/lag_fields64.h"

namespace varnock {

// First pass, per time t (index t - 1): the sum and the sum of squares of the
// present values, their count, the smallest and the largest.
struct TimeSums {
  std::vector<double> sum, sum_squares, present, smallest, largest;
};
TimeSums time_sums_of_rows(const LatticeSeries& series, int a, int b);
void add_time_sums(TimeSums& total, const TimeSums& block);

struct GramWork {
  FieldWork fields;
  std::vector<double> ring, product;
  std::vector<const double*> fields_of;
};

// The space-time lag variables: 0 for (0, 0), (k - 1) * (L + 1) + l + 1 for
// (k, l), k = 1 .. K. gram[i * dim + j], i <= j: the sum over the reference
// times s = K + 1 .. T and the centre cells of the variables' product, the
// fields of time t centred by centres[t - 1] (the grand mean, or the time's
// own mean). The lower half stays 0.
struct GramSums {
  int dim = 0;
  std::vector<double> gram;
};
GramSums space_time_sums_of_rows(const LagFields64& fields, const LatticeSeries& series, int K,
                                 const std::vector<double>& centres, int a, int b, GramWork& work);

// The purely spatial analysis: per time t, gram[(t - 1) * lags^2 + l1 * lags
// + l2], the sums of products of the lag fields l1 and l2 of time t, centred by
// means[t - 1].
struct SpatialSums {
  int lags = 0;
  std::vector<double> gram;
};
SpatialSums spatial_sums_of_rows(const LagFields64& fields, const LatticeSeries& series,
                                 const std::vector<double>& means, int a, int b, GramWork& work);

void add_gram_sums(GramSums& total, const GramSums& block);
void add_spatial_sums(SpatialSums& total, const SpatialSums& block);

}  // namespace varnock
