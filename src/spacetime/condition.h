// How far rounding may move the partial autocorrelations: the condition number
// of the correlation matrix their cofactors are taken from. The cofactor
// ratios of a matrix with condition number k computed with unit roundoff u
// may be off by about k * u; where that reaches half a unit of the fourth
// printed decimal, the printed partials cannot be trusted.
#pragma once

#include "spacetime/matrix.h"

namespace varnock {

// The condition number in the 1-norm, ||RP|| ||RP^-1||, of RP's leading
// DIM x DIM block, by Gauss-Jordan elimination with partial pivoting in
// long double; infinite for a singular block.
long double condition_number(const MATRIX& RP, int DIM);

// Whether partials from a matrix of condition number `condition` may be off
// in their printed digits (4 decimals) in this edition's REAL arithmetic.
bool partials_untrustworthy(long double condition);

}  // namespace varnock
