#include "data/analysis_range.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace varnock {
namespace {

long double analysed(const LatticeSeries& s, const AnalysedValues& how, std::size_t i) {
  const double x = s.value_at(i);
  if (how.transform == TRANSFORM_TYPE::NONE) return x;
  return static_cast<long double>(transformed(how.transform, how.asymptote, REAL(x)));
}

}  // namespace

SumBound analysis_sum_bound(const LatticeSeries& s, const AnalysedValues& how) {
  // Every transformation is monotone in the value over its domain (the
  // square in its magnitude), so the largest transformed magnitude is that
  // of the smallest or the largest value: one pass without a transformation.
  std::size_t present = 0, low = 0, high = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!s.present_at(i)) continue;
    if (present++ == 0 || s.value_at(i) < s.value_at(low)) low = i;
    if (s.value_at(i) > s.value_at(high) || present == 1) high = i;
  }
  SumBound result;
  if (present == 0) return result;
  const long double at_low = std::fabs(analysed(s, how, low));
  const long double at_high = std::fabs(analysed(s, how, high));
  result.largest = at_high >= at_low ? high : low;
  long double magnitude = std::max(at_low, at_high);
  if (how.temporal_diff) magnitude *= 2;
  if (how.spatial_diff) magnitude *= 1 + how.weight;
  const long double deviation = (1 + how.weight) * magnitude;
  result.bound = static_cast<long double>(present) * deviation * deviation;
  return result;
}

bool analysed_values_constant(const LatticeSeries& s, const AnalysedValues& how) {
  std::optional<long double> first;
  auto same = [&](long double v) {
    if (!first) first = v;
    return v == *first;
  };
  if (!how.temporal_diff) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s.present_at(i) && !same(analysed(s, how, i))) return false;
    return true;
  }
  const std::size_t cells = s.cells_per_time();
  for (std::size_t i = cells; i < s.size(); ++i) {
    if (!s.present_at(i) || !s.present_at(i - cells)) continue;
    if (!same(analysed(s, how, i) - analysed(s, how, i - cells))) return false;
  }
  return true;
}

bool analysed_values_repeat_in_time(const LatticeSeries& s, const AnalysedValues& how) {
  const std::size_t cells = s.cells_per_time();
  const std::size_t first = how.temporal_diff ? 1 : 0;
  for (std::size_t c = 0; c < cells; ++c) {
    std::optional<long double> value;
    for (std::size_t t = first; t < static_cast<std::size_t>(s.times()); ++t) {
      const std::size_t i = t * cells + c;
      if (!s.present_at(i) || (how.temporal_diff && !s.present_at(i - cells))) continue;
      const long double v = how.temporal_diff ? analysed(s, how, i) - analysed(s, how, i - cells)
                                              : analysed(s, how, i);
      if (!value) value = v;
      if (v != *value) return false;
    }
  }
  return true;
}

}  // namespace varnock
