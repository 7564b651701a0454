// What the permutation tests report of one value: the observed value against
// the distribution of its permuted values.
#pragma once

#include <vector>

namespace varnock {

// Permuted values within this distance of the observed magnitude count as at
// least as extreme: such ties come from rounding, not from the data.
inline constexpr double TIE_TOLERANCE = 1e-12;

struct ValueSummary {
  bool defined = false;  // the observed value could be formed
  double observed = 0.0;
  double p_sim = 0.0;  // (1 + #{|r*| >= |r|}) / (N + 1)
  double mean = 0.0;   // of the N permuted values
  double sd = 0.0;     // their standard deviation, divisor N
  bool has_z = false;  // sd > 0
  double z_sim = 0.0;  // (observed - mean) / sd
  double q025 = 0.0;   // quantiles by linear interpolation between order statistics
  double q975 = 0.0;
};

// The summary of `observed` against `permuted` (N >= 1 values in permutation
// order; sorted here). Sums run in permutation order, so the result depends on
// the values alone.
ValueSummary summarise(double observed, std::vector<double>& permuted);

// The p-quantile of sorted values: x[h] interpolated at h = (N - 1) p.
double quantile(const std::vector<double>& sorted, double p);

}  // namespace varnock
