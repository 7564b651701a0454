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
  assert(!permuted.empty());
  ValueSummary s;
  s.defined = true;
  s.observed = observed;
  const double n = static_cast<double>(permuted.size());
  const double threshold = std::fabs(observed) - TIE_TOLERANCE;
  long extreme = 0;
  double sum = 0.0;
  for (double r : permuted) {
    if (std::fabs(r) >= threshold) ++extreme;
    sum += r;
  }
  s.p_sim = (1.0 + static_cast<double>(extreme)) / (n + 1.0);
  s.mean = sum / n;
  double squares = 0.0;
  for (double r : permuted)
    squares += (r - s.mean) * (r - s.mean);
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
