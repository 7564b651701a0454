// The partials of the permutation tests from one factorisation: the partial
// correlation of variable 0 and variable n given all the others is
// -P(0, n) / sqrt(P(0, 0) P(n, n)), P the inverse of the correlation matrix,
// here from its Cholesky factor L (P = L^-T L^-1). One factorisation serves
// every n, where the cofactors take two determinants per partial.
//
// A matrix that is not positive definite, or so near singular that a pivot
// falls below PIVOT_FLOOR of its diagonal, has its partials from the cofactors
// instead, as before (they are defined by determinants whatever the signs).
#pragma once

#include <vector>

namespace varnock {

inline constexpr double PIVOT_FLOOR = 1e-10;

struct PartialsWork {
  std::vector<double> factor, inverse_t, minor;
};

// partials[n - 1] and defined[n - 1] of variable n = 1 .. dim - 1 of the
// correlation matrix rp (dim x dim, row after row, dim >= 2). Like the
// cofactors, faults nothing: a value that cannot be formed is undefined.
void first_variable_partials(const double* rp, int dim, double* partials, bool* defined,
                             PartialsWork& work);

// The Cholesky path alone: false, nothing written, when the matrix is not
// positive definite in the sense above.
bool cholesky_partials(const double* rp, int dim, double* partials, PartialsWork& work);

}  // namespace varnock
