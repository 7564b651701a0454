// What the analyses need of the values beyond each transformation's domain,
// so that a batch run can refuse data that would stop it mid-way, before
// anything is touched: sums of squares and products within the range of the
// run's reals, and values that vary where the space-time coefficients
// correlate them.
#pragma once

#include <cstddef>

#include "base/profile.h"
#include "data/lattice_series.h"
#include "data/transformations.h"

namespace varnock {

// The analysed values: the series' present values after the transformation,
// differenced in time and/or space as the run asks; `weight` is the largest
// factor by which a neighbour's value enters a neighbour sum (the largest lag
// weight times the largest product of barrier strengths, at least 1).
struct AnalysedValues {
  TRANSFORM_TYPE transform = TRANSFORM_TYPE::NONE;
  REAL asymptote = 0;
  bool temporal_diff = false;
  bool spatial_diff = false;
  long double weight = 1;
};

struct SumBound {
  // No sum of squares or products of deviations that the aspatial
  // statistics, the differencing or the coefficients form exceeds it: the
  // present values' count n times the square of the largest deviation a lag
  // variable can have, with M the largest transformed magnitude, doubled by a
  // temporal difference and multiplied by 1 + weight by a spatial one:
  // n * ((1 + weight) * M)^2 (a deviation from the mean is at most 2M, that of a
  // weighted neighbour mean at most (weight + 1) M, and weight >= 1).
  long double bound = 0;
  std::size_t largest = 0;  // index of a present cell of the largest transformed magnitude
};

// Reads the present values only, on up to `threads` threads; the
// transformation's domain has been checked.
SumBound analysis_sum_bound(const LatticeSeries& series, const AnalysedValues& how,
                            int threads = 1);

// Whether the analysed values cannot vary: every present value is the same
// after the transformation or, with temporal differencing, every difference
// between a cell's successive present values is. A spatial difference of
// such values is constant too unless barriers make the neighbour means
// differ: with spatial differencing and barriers the caller does not ask.
bool analysed_values_constant(const LatticeSeries& series, const AnalysedValues& how);

// Whether every cell's analysed values repeat from time to time: each cell has
// the same value at every time where it is present or, with temporal
// differencing, changes by the same amount from each time to the next. Then
// the space-time lag variables of temporal lags k and k + 1 coincide and
// their correlation matrix is singular. (A spatial difference, formed within
// each time, keeps the repetition.)
bool analysed_values_repeat_in_time(const LatticeSeries& series, const AnalysedValues& how);

}  // namespace varnock
