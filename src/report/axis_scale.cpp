#include "report/axis_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varnock {
namespace {

// The round step nearest above raw: 1, 2, 2.5 or 5 times a power of ten.
double round_step(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // A raw step a rounding error above a round one takes that one.
  const double m = raw / power * (1.0 - 1e-9);
  const double factor = m <= 1.0 ? 1.0 : m <= 2.0 ? 2.0 : m <= 2.5 ? 2.5 : m <= 5.0 ? 5.0 : 10.0;
  return factor * power;
}

}  // namespace

double AxisScale::map(double value, double from, double to) const {
  return from + (value - low) / (high - low) * (to - from);
}

AxisScale nice_scale(double low, double high, int target) {
  if (!(low <= high)) std::swap(low, high);
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
  if (high - low <= 0.0) {
    const double pad = low == 0.0 ? 1.0 : std::abs(low) * 0.1;
    low -= pad;
    high += pad;
  }
  target = std::max(target, 2);
  AxisScale scale;
  scale.step = round_step((high - low) / target);
  // A value within a millionth of a step of a tick counts as on it, so that
  // 1.0000000001 does not open a further interval.
  const double slack = scale.step * 1e-6;
  const long first = static_cast<long>(std::floor((low + slack) / scale.step));
  const long last = static_cast<long>(std::ceil((high - slack) / scale.step));
  scale.low = static_cast<double>(first) * scale.step;
  scale.high = static_cast<double>(last) * scale.step;
  for (long k = first; k <= last; ++k)
    scale.ticks.push_back(static_cast<double>(k) * scale.step);
  return scale;
}

std::string tick_label(double value, double step) {
  int decimals = 0;
  while (decimals < 6 && std::abs(step * std::pow(10.0, decimals) -
                                  std::round(step * std::pow(10.0, decimals))) > 1e-9) {
    ++decimals;
  }
  if (std::abs(value) < step * 1e-9) value = 0.0;  // no "-0"
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::vector<int> thinned_labels(int first, int last, double spacing, double needed) {
  std::vector<int> labels;
  if (last < first) return labels;
  const long span = static_cast<long>(last) - first;
  // 1, 2, 5, 10, 20, 50, ...: the first that fits; beyond the span, first alone.
  const auto fitting_step = [&] {
    for (long power = 1;; power *= 10) {
      for (long m : {1, 2, 5})
        if (m * power * spacing >= needed || m * power > span) return m * power;
    }
  };
  const long step = fitting_step();
  labels.push_back(first);
  if (step <= 2) {
    for (long n = first + step; n <= last; n += step)
      labels.push_back(static_cast<int>(n));
    return labels;
  }
  // The first multiple of the step above first.
  long n = (first >= 0 ? first / step + 1 : -((-first) / step)) * step;
  if (n <= first) n += step;
  for (; n <= last; n += step)
    if ((n - first) * spacing >= needed) labels.push_back(static_cast<int>(n));
  return labels;
}

}  // namespace varnock
