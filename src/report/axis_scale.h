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

// The whole numbers to label among first .. last when neighbouring numbers
// stand `spacing` pixels apart and labels need `needed` pixels between their
// centres: every one when that fits, else those on the smallest step of 2, 5,
// 10, 20, 50, ... that fits: with step 2 first, first + 2, ...; with a larger
// step first and the multiples of the step, leaving out a multiple nearer
// than `needed` to first. Always first; nothing when last < first.
std::vector<int> thinned_labels(int first, int last, double spacing, double needed);

}  // namespace varnock
