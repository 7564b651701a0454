#include "inference/cofactor_partials.h"

#include <cmath>
#include <utility>

namespace varnock {

ScaledDeterminant lu_determinant(double* a, int n) {
  ScaledDeterminant det{0.5, 1};  // 1
  for (int k = 0; k < n; ++k) {
    // The pivot of largest magnitude keeps every multiplier within [-1, 1].
    int pivot = k;
    double largest = std::fabs(a[k * n + k]);
    for (int i = k + 1; i < n; ++i) {
      const double m = std::fabs(a[i * n + k]);
      if (m > largest) {
        largest = m;
        pivot = i;
      }
    }
    if (largest == 0.0) return {};
    if (pivot != k) {
      for (int j = k; j < n; ++j)
        std::swap(a[k * n + j], a[pivot * n + j]);
      det.mantissa = -det.mantissa;
    }
    const double* row_k = a + k * n;
    const double diagonal = row_k[k];
    for (int i = k + 1; i < n; ++i) {
      double* row_i = a + i * n;
      const double multiplier = row_i[k] / diagonal;
      if (multiplier == 0.0) continue;
      for (int j = k + 1; j < n; ++j)
        row_i[j] -= multiplier * row_k[j];
    }
    int e = 0;
    det.mantissa = std::frexp(det.mantissa * diagonal, &e);
    det.exponent += e;
  }
  return det;
}

bool correlations_of(const double* gram, int dim, double* rp) {
  for (int i = 0; i < dim; ++i) {
    if (!(gram[i * dim + i] > 0.0)) return false;
  }
  // Each factor divided separately: the product of two small sums of squares
  // could underflow to 0.
  for (int i = 0; i < dim; ++i) {
    const double root_i = std::sqrt(gram[i * dim + i]);
    for (int j = 0; j < dim; ++j)
      rp[i * dim + j] = gram[i * dim + j] / root_i / std::sqrt(gram[j * dim + j]);
  }
  return true;
}

void minor_of(const double* rp, int dim, int row, int column, std::vector<double>& work) {
  const int n = dim - 1;
  work.resize(static_cast<std::size_t>(n) * n);
  double* out = work.data();
  for (int i = 0; i < dim; ++i) {
    if (i == row) continue;
    const double* in = rp + i * dim;
    for (int j = 0; j < column; ++j)
      *out++ = in[j];
    for (int j = column + 1; j < dim; ++j)
      *out++ = in[j];
  }
}

bool partial_of(const double* rp, int dim, int n, const ScaledDeterminant& c00, double& partial,
                std::vector<double>& work) {
  if (!(c00.mantissa > 0.0)) return false;
  minor_of(rp, dim, n, n, work);
  const ScaledDeterminant cnn = lu_determinant(work.data(), dim - 1);
  if (!(cnn.mantissa > 0.0)) return false;
  minor_of(rp, dim, 0, n, work);
  ScaledDeterminant c0n = lu_determinant(work.data(), dim - 1);
  if (n % 2 == 1) c0n.mantissa = -c0n.mantissa;  // the cofactor's sign (-1)^n

  // -C(0, n) / sqrt(C(0, 0) C(n, n)) with the powers of two apart: the
  // mantissas give a value near 1, the exponents a power of two (or of its
  // root).
  const int halves = c0n.exponent * 2 - c00.exponent - cnn.exponent;
  double value = -c0n.mantissa / std::sqrt(c00.mantissa * cnn.mantissa);
  if (halves % 2 != 0) value = value * (halves > 0 ? std::sqrt(2.0) : std::sqrt(0.5));
  const int power = halves / 2;
  // A partial correlation lies within [-1, 1]; far beyond is a breakdown of
  // the arithmetic on a nearly singular matrix.
  if (power > 2) return false;
  partial = std::ldexp(value, power);
  return true;
}

}  // namespace varnock
