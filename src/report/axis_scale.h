// Axis ranges and ticks at round values (multiples of 1, 2 or 5 times a power
// of ten), and the linear map from values to positions on the page.
#pragma once

#include <string>
#include <vector>

namespace varnock {

struct AxisScale {
  double low = 0, high = 1;   // the axis ends, both ticks
  double step = 1;            // between ticks
  std::vector<double> ticks;  // low, low + step, ..., high

  // The position of `value` when `low` lies at `from` and `high` at `to`.
  double map(double value, double from, double to) const;
};

// A scale whose ticks enclose [low, high] with about `target` intervals (at
// least 2); a range without width is widened around its value.
AxisScale nice_scale(double low, double high, int target = 5);

// A tick's label with as many decimals as the step needs ("0.25", "-1", "10").
std::string tick_label(double value, double step);

}  // namespace varnock
