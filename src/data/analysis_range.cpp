#include "data/analysis_range.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "base/parallel.h"

namespace varnock {
namespace {

long double analysed(const LatticeSeries& s, const AnalysedValues& how, std::size_t i) {
  const double x = s.value_at(i);
  if (how.transform == TRANSFORM_TYPE::NONE) return x;
  return static_cast<long double>(transformed(how.transform, how.asymptote, REAL(x)));
}

}  // namespace

namespace {

// The present values of series indexes [begin, end): how many, and the first
// index of the smallest and of the largest.
struct Extremes {
  std::size_t present = 0, low = 0, high = 0;
  double low_value = 0, high_value = 0;
};

template <typename Value>
void add_extremes(const Value* values, const std::uint8_t* present, std::size_t first,
                  std::size_t from, std::size_t to, Extremes& sum) {
  Extremes e = sum;  // a local, which the values cannot alias
  for (std::size_t c = from; c < to; ++c) {
    if (present != nullptr && present[c] == 0) continue;
    const double x = values[c];
    if (e.present++ == 0 || x < e.low_value) {
      e.low = first + c;
      e.low_value = x;
    }
    if (x > e.high_value || e.present == 1) {
      e.high = first + c;
      e.high_value = x;
    }
  }
  sum = e;
}

Extremes extremes_of(const LatticeSeries& s, std::size_t begin, std::size_t end) {
  Extremes e;
  const std::size_t cells = s.cells_per_time();
  while (begin < end) {
    const std::size_t t = begin / cells, first = t * cells;
    const std::size_t to = std::min(end, first + cells) - first;
    const int time = static_cast<int>(t) + 1;
    if (const double* values = s.binary64_time(time)) {
      add_extremes(values, s.present_time(time), first, begin - first, to, e);
    } else {
      add_extremes(s.binary32_time(time), s.present_time(time), first, begin - first, to, e);
    }
    begin = first + to;
  }
  return e;
}

}  // namespace

SumBound analysis_sum_bound(const LatticeSeries& s, const AnalysedValues& how, int threads) {
  // Every transformation is monotone in the value over its domain (the
  // square in its magnitude), so the largest transformed magnitude is that
  // of the smallest or the largest value: one pass without a transformation,
  // in parts on threads, each part's first extremes taken in order.
  constexpr std::size_t PART = std::size_t{1} << 20;
  const std::size_t parts =
      std::max<std::size_t>(1, std::min<std::size_t>(std::max(threads, 1), s.size() / PART));
  std::vector<Extremes> part(parts);
  {
    auto find = [&](std::size_t k) {
      const std::size_t end = k + 1 == parts ? s.size() : s.size() / parts * (k + 1);
      part[k] = extremes_of(s, s.size() / parts * k, end);
    };
    on_threads(static_cast<int>(parts), [&](int k) { find(static_cast<std::size_t>(k)); });
  }
  Extremes all;
  for (const Extremes& e : part) {
    if (e.present == 0) continue;
    if (all.present == 0 || e.low_value < all.low_value) {
      all.low = e.low;
      all.low_value = e.low_value;
    }
    if (all.present == 0 || e.high_value > all.high_value) {
      all.high = e.high;
      all.high_value = e.high_value;
    }
    all.present += e.present;
  }
  const std::size_t present = all.present, low = all.low, high = all.high;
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
