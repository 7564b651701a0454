#include "inference/permutation_summary.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace varnock {

double quantile(const std::vector<double>& sorted, double p) {
  assert(!sorted.empty());
  const double h = (static_cast<double>(sorted.size()) - 1.0) * p;
  const auto below = static_cast<std::size_t>(std::floor(h));
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (h - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

ValueSummary summarise(double observed, std::vector<double>& permuted) {
  ValueSummary s;
  s.defined = true;
  s.observed = observed;
  s.n_formed = static_cast<int>(permuted.size());
  if (permuted.empty()) return s;
  const double n = static_cast<double>(permuted.size());
  double sum = 0.0;
  for (double r : permuted)
    sum += r;
  s.mean = sum / n;
  // The null distribution need not be centred on 0 (a trend in the time
  // means survives a shuffle of the cells): the two-sided count measures the
  // distance from the permutation mean.
  const double distance = std::fabs(observed - s.mean) - TIE_TOLERANCE;
  long extreme = 0, greater = 0, less = 0;
  double squares = 0.0;
  for (double r : permuted) {
    if (std::fabs(r - s.mean) >= distance) ++extreme;
    if (r >= observed - TIE_TOLERANCE) ++greater;
    if (r <= observed + TIE_TOLERANCE) ++less;
    squares += (r - s.mean) * (r - s.mean);
  }
  s.p_sim = (1.0 + static_cast<double>(extreme)) / (n + 1.0);
  s.p_greater = (1.0 + static_cast<double>(greater)) / (n + 1.0);
  s.p_less = (1.0 + static_cast<double>(less)) / (n + 1.0);
  s.sd = std::sqrt(squares / n);
  if (s.sd > 0.0) {
    s.has_z = true;
    s.z_sim = (observed - s.mean) / s.sd;
  }
  std::sort(permuted.begin(), permuted.end());
  s.q025 = quantile(permuted, 0.025);
  s.q975 = quantile(permuted, 0.975);
  return s;
}

}  // namespace varnock
