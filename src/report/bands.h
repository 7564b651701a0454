// The bands of the correlograms: plus and minus 1.96 standard deviations
// around zero, the range in which about 95 % of the coefficients fall when
// there is no autocorrelation.
//
// The report gives each coefficient r with its z-statistic z = r / sd, so the
// standard deviation is sd = r / z; for the partials, whose z is the partial
// times the square root of the number of cells (or of cell-times), the same
// ratio gives sd = partial / partial_z. Where z is 0 (r is 0) the ratio says
// nothing, and the lag takes the standard deviation of the nearest lag before
// it in the same series (else the nearest after it): in the purely spatial
// analysis the variance at a lag adds the squared coefficients of the lags up
// to it, so a coefficient of 0 leaves the variance of the lag before; in the
// space-time tables and for the partials the variance is the same across a row.
#pragma once

#include "report/figure_model.h"

namespace varnock {

inline constexpr double BAND_Z = 1.96;

// The standard deviation at every lag of `values` from the z-statistics `z`
// as above; NaN where neither the lag nor any lag of the series gives one.
LagSeries standard_deviations(const LagSeries& values, const LagSeries& z);

}  // namespace varnock
