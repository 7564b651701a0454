#include "report/bands.h"

#include <cmath>
#include <limits>

namespace varnock {

LagSeries standard_deviations(const LagSeries& values, const LagSeries& z) {
  const std::size_t n = values.size();
  const double none = std::numeric_limits<double>::quiet_NaN();
  LagSeries sd(n, none);
  for (std::size_t l = 0; l < n; ++l) {
    const double zl = l < z.size() ? z[l] : none;
    const double s = values[l] / zl;
    if (std::isfinite(s) && zl != 0.0) sd[l] = std::abs(s);
  }
  double carried = none;
  for (std::size_t l = 0; l < n; ++l) {
    if (std::isnan(sd[l])) {
      sd[l] = carried;
    } else {
      carried = sd[l];
    }
  }
  carried = none;
  for (std::size_t l = n; l-- > 0;) {
    if (std::isnan(sd[l])) {
      sd[l] = carried;
    } else {
      carried = sd[l];
    }
  }
  return sd;
}

}  // namespace varnock
