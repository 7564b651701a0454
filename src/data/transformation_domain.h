// The values a transformation takes without a floating-point fault, so that a
// batch run can refuse data outside them before anything is touched.
#pragma once

#include <optional>
#include <string>

#include "data/lattice_series.h"
#include "data/transformations.h"

namespace varnock {

// Whether the transformation of x is formed without a fault (a logarithm of 0
// or of a negative, a root of a negative, a division by 0, a result beyond
// `limit`, the largest REAL), by the formulas of `transformed`:
//   logistic:      (x + 0.5) / (A - x + 0.5) positive and finite
//   monomolecular: A - x + 0.5 > 0
//   arcsine:       A not 0 and x / A >= 0
//   natural log:   x > -1
//   square root:   x >= 0
//   square:        x * x at most `limit`
bool in_domain(TRANSFORM_TYPE t, long double A, long double x, long double limit);

// The condition as a user reads it ("-0.5 < value < 80.5").
std::string domain_text(TRANSFORM_TYPE t, long double A, long double limit);

// The first present cell of the series (in index order) outside the domain.
std::optional<std::size_t> first_outside_domain(const LatticeSeries& series, TRANSFORM_TYPE t,
                                                long double A, long double limit);

}  // namespace varnock
