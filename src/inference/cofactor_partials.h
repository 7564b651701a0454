// The correlations and partial autocorrelations of the permutation tests, in
// binary64: correlations from a matrix of sums of products, and partials by
// cofactors of the correlation matrix, each cofactor the determinant of a minor
// by LU elimination with partial pivoting.
//
// Nothing here divides by zero, takes the root of a negative number or
// overflows: the program traps those faults, in every thread. A value that
// cannot be formed is reported as undefined instead.
#pragma once

#include <vector>

namespace varnock {

// A determinant as mantissa * 2^exponent, the mantissa 0 or in [0.5, 1) in
// magnitude, so that the long products of large minors neither overflow nor
// underflow.
struct ScaledDeterminant {
  double mantissa = 0.0;
  int exponent = 0;
};

// The determinant of the n x n matrix a (row after row), which is overwritten.
// n = 0 gives 1.
ScaledDeterminant lu_determinant(double* a, int n);

// rp[i * dim + j] := gram[i][j] / sqrt(gram[i][i] * gram[j][j]). False (rp
// untouched) when a diagonal sum of squares is not positive.
bool correlations_of(const double* gram, int dim, double* rp);

// The partial correlation of variable 0 and variable n (1 <= n < dim) of the
// correlation matrix rp given all the others, -C(0, n) / sqrt(C(0, 0) C(n, n)),
// C the cofactors. `c00` is C(0, 0), shared by every n. False when C(0, 0) or
// C(n, n) is not positive, or rounding has carried the value beyond any
// correlation. `work` holds a minor (resized here).
bool partial_of(const double* rp, int dim, int n, const ScaledDeterminant& c00, double& partial,
                std::vector<double>& work);

// The minor of rp without row `row` and column `column`, into work.
void minor_of(const double* rp, int dim, int row, int column, std::vector<double>& work);

}  // namespace varnock
