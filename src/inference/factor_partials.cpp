#include "inference/factor_partials.h"

#include <cmath>

#include "inference/cofactor_partials.h"

namespace varnock {

bool cholesky_partials(const double* rp, int dim, double* partials, PartialsWork& work) {
  const auto n = static_cast<std::size_t>(dim);
  work.factor.assign(n * n, 0.0);
  work.inverse_t.assign(n * n, 0.0);
  double* L = work.factor.data();     // lower triangle, row after row
  double* M = work.inverse_t.data();  // M[j][i] = (L^-1)[i][j], i >= j

  // L L^T = rp, row by row; each sum over k in ascending order.
  for (int i = 0; i < dim; ++i) {
    const double* Li = L + i * n;
    for (int j = 0; j <= i; ++j) {
      const double* Lj = L + j * n;
      double s = rp[i * n + j];
      for (int k = 0; k < j; ++k)
        s -= Li[k] * Lj[k];
      if (j < i) {
        L[i * n + j] = s / Lj[j];
      } else {
        if (!(s > PIVOT_FLOOR * rp[i * n + i])) return false;
        L[i * n + i] = std::sqrt(s);
      }
    }
  }
  // L^-1 by forward substitution, one column j at a time (row j of M).
  for (int j = 0; j < dim; ++j) {
    double* Mj = M + j * n;
    Mj[j] = 1.0 / L[j * n + j];
    for (int i = j + 1; i < dim; ++i) {
      const double* Li = L + i * n;
      double s = 0.0;
      for (int k = j; k < i; ++k)
        s += Li[k] * Mj[k];
      Mj[i] = -s / Li[i];
    }
  }
  // P(0, m) = sum over k >= m of M[0][k] M[m][k]; P(m, m) = sum of M[m][k]^2.
  const double* M0 = M;
  double p00 = 0.0;
  for (int k = 0; k < dim; ++k)
    p00 += M0[k] * M0[k];
  for (int m = 1; m < dim; ++m) {
    const double* Mm = M + m * n;
    double p0m = 0.0, pmm = 0.0;
    for (int k = m; k < dim; ++k) {
      p0m += M0[k] * Mm[k];
      pmm += Mm[k] * Mm[k];
    }
    // Each factor divided on its own: the product of the two diagonal terms of
    // a nearly singular matrix could overflow.
    partials[m - 1] = -p0m / std::sqrt(p00) / std::sqrt(pmm);
  }
  return true;
}

void first_variable_partials(const double* rp, int dim, double* partials, bool* defined,
                             PartialsWork& work) {
  if (cholesky_partials(rp, dim, partials, work)) {
    for (int m = 1; m < dim; ++m)
      defined[m - 1] = true;
    return;
  }
  minor_of(rp, dim, 0, 0, work.minor);
  const ScaledDeterminant c00 = lu_determinant(work.minor.data(), dim - 1);
  for (int m = 1; m < dim; ++m) {
    double partial = 0.0;
    defined[m - 1] = partial_of(rp, dim, m, c00, partial, work.minor);
    partials[m - 1] = defined[m - 1] ? partial : 0.0;
  }
}

}  // namespace varnock
