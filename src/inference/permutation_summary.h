// What the permutation tests report of one value: the observed value against
// the distribution of its permuted values.
#pragma once

#include <vector>

namespace varnock {

// Permuted values within this distance of the observed one (or of its
// distance from the permutation mean) count as at least as extreme: such ties
// come from rounding, not from the data.
inline constexpr double TIE_TOLERANCE = 1e-12;

// Every p-value is (1 + the permuted values at least as extreme) / (N' + 1),
// N' the permutations whose value could be formed (n_formed): a permutation
// that cannot form the value is left out of every count and summary of it.
struct ValueSummary {
  bool defined = false;  // the observed value could be formed and is tested
  double observed = 0.0;
  int n_formed = 0;        // N'; when 0 nothing below is set
  double p_sim = 0.0;      // two-sided about the mean: #{|r* - m*| >= |r - m*|}
  double p_greater = 0.0;  // #{r* >= r}
  double p_less = 0.0;     // #{r* <= r}
  double mean = 0.0;       // m*, of the N' permuted values
  double sd = 0.0;         // their standard deviation, divisor N'
  bool has_z = false;      // sd > 0
  double z_sim = 0.0;      // (observed - mean) / sd
  double q025 = 0.0;       // quantiles by linear interpolation between order statistics
  double q975 = 0.0;
};

// The summary of `observed` against `permuted` (the N' formed values in
// permutation order; sorted here; N' may be 0). Sums run in permutation order,
// so the result depends on the values alone.
ValueSummary summarise(double observed, std::vector<double>& permuted);

// The p-quantile of sorted values: x[h] interpolated at h = (N - 1) p.
double quantile(const std::vector<double>& sorted, double p);

}  // namespace varnock
