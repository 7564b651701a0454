/*
 * Inverts a copy of the leading DIM x DIM block by Gauss-Jordan elimination and multiplies the
 * largest absolute column sums of block and inverse. The second function judges from that product
 * whether rounding can reach the fourth decimal.
 */
#include "spacetime/condition.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/profile.h"

namespace varnock {

long double condition_number(const MATRIX& RP, int DIM) {
  const std::size_t n = static_cast<std::size_t>(DIM);
  std::vector<long double> a(n * n), inverse(n * n, 0.0L);
  long double norm = 0;
  for (std::size_t j = 0; j < n; ++j) {
    long double column = 0;
    for (std::size_t i = 0; i < n; ++i) {
      a[i * n + j] = RP[i][j];
      column += std::fabs(a[i * n + j]);
    }
    norm = std::max(norm, column);
  }
  for (std::size_t i = 0; i < n; ++i)
    inverse[i * n + i] = 1.0L;
  // After step k, columns 0 to k of a are those of the identity, and inverse has taken the same
  // row operations.
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > std::fabs(a[pivot * n + k])) pivot = i;
    // A pivot lost in the rounding of the entries: singular as stored.
    if (!(std::fabs(a[pivot * n + k]) > norm * std::numeric_limits<long double>::epsilon())) {
      // Rows (1, 1) and (1, 1) end here: the second pivot is 0.
      return std::numeric_limits<long double>::infinity();
    }
    for (std::size_t j = 0; j < n; ++j) {
      std::swap(a[k * n + j], a[pivot * n + j]);
      std::swap(inverse[k * n + j], inverse[pivot * n + j]);
    }
    // Copied first, since the loop overwrites the pivot at j = k.
    const long double d = a[k * n + k];
    for (std::size_t j = 0; j < n; ++j) {
      a[k * n + j] /= d;
      inverse[k * n + j] /= d;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      // Likewise saved before column k becomes 0.
      const long double f = a[i * n + k];
      if (f == 0) continue;
      for (std::size_t j = 0; j < n; ++j) {
        a[i * n + j] -= f * a[k * n + j];
        inverse[i * n + j] -= f * inverse[k * n + j];
      }
    }
  }
  long double inverse_norm = 0;
  for (std::size_t j = 0; j < n; ++j) {
    long double column = 0;
    for (std::size_t i = 0; i < n; ++i)
      column += std::fabs(inverse[i * n + j]);
    inverse_norm = std::max(inverse_norm, column);
  }
  return norm * inverse_norm;
}

// The negated comparison makes NaN, like the infinity of a singular matrix, count as
// untrustworthy.
bool partials_untrustworthy(long double condition) {
  // Half a unit of the fourth decimal.
  return !(condition * REAL::ROUNDING < 0.5e-4L);
}

}  // namespace varnock
