/*
 * Adjusts p-values for their number and forms one global p-value from a permutation result. Both
 * adjustments walk the positions of the sorted p-values, carry a running bound and write through
 * those positions, so results come back in the caller's order. The global test reduces the
 * observed data and each permutation to a largest standardised deviation and counts how often the
 * permuted one reaches the observed one.
 */
#include "inference/multiple_tests.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace varnock {
namespace {

// The positions of p in ascending order of their values (ties in the order
// given, so the result does not depend on the sort).
std::vector<std::size_t> ascending(const std::vector<double>& p) {
  std::vector<std::size_t> order(p.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  return order;
}

}  // namespace

std::vector<double> holm_adjusted(const std::vector<double>& p) {
  const std::vector<std::size_t> order = ascending(p);
  const double m = static_cast<double>(p.size());
  std::vector<double> out(p.size());
  double running = 0.0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // The running maximum keeps the raw order: 0.02, 0.021, 0.5 give 0.06, then 2 x 0.021 = 0.042
    // raised to 0.06, then 0.5.
    running = std::max(running, std::min(1.0, (m - static_cast<double>(i)) * p[order[i]]));
    out[order[i]] = running;
  }
  return out;
}

std::vector<double> fdr_adjusted(const std::vector<double>& p) {
  const std::vector<std::size_t> order = ascending(p);
  const double m = static_cast<double>(p.size());
  std::vector<double> out(p.size());
  double running = 1.0;
  // The test comes before the decrement, so the unsigned index reaches 0 without wrapping and an
  // empty input skips the loop.
  for (std::size_t i = order.size(); i-- > 0;) {
    // m p / m rounds to a value below p now and then: never below the raw one.
    const double raw = p[order[i]];
    running = std::min(running, std::max(raw, std::min(1.0, m * raw / static_cast<double>(i + 1))));
    out[order[i]] = running;
  }
  return out;
}

bool global_p_value(const PermutationResult& result, const std::vector<int>& tested, double& p) {
  std::vector<int> values;
  double observed = 0.0;
  for (int v : tested) {
    const ValueSummary& s = result.summaries[static_cast<std::size_t>(v)];
    if (!s.defined || !s.has_z) continue;
    values.push_back(v);
    observed = std::max(observed, std::fabs(s.z_sim));
  }
  if (values.empty()) return false;
  long formed = 0, extreme = 0;
  for (int i = 0; i < result.permutations(); ++i) {
    bool any = false;
    double largest = 0.0;
    for (int v : values) {
      // A permutation takes its maximum over the values it could form, which may be fewer than the
      // observed maximum used.
      if (!result.formed(i, v)) continue;
      const ValueSummary& s = result.summaries[static_cast<std::size_t>(v)];
      any = true;
      largest = std::max(largest, std::fabs(result.permuted(i, v) - s.mean) / s.sd);
    }
    if (!any) continue;
    ++formed;
    if (largest >= observed - TIE_TOLERANCE) ++extreme;
  }
  // The observed arrangement counts as one of the set, so p is never 0: 4 extreme of 99 formed
  // give 5 / 100 = 0.05.
  p = (1.0 + static_cast<double>(extreme)) / (static_cast<double>(formed) + 1.0);
  return true;
}

}  // namespace varnock
