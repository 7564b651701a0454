#include "inference/cross_products.h"

namespace varnock {
namespace {

// Four running sums over the cells taken in turn, then added pairwise: a fixed
// order of addition that the compiler can keep in vector registers.
double dot(const double* a, const double* b, int n) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i)
    s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

void cross_products(const double* a, const double* b, int lags, int cells, bool symmetric,
                    double* out) {
  for (int l1 = 0; l1 < lags; ++l1) {
    for (int l2 = symmetric ? l1 : 0; l2 < lags; ++l2) {
      const double s = dot(a + l1 * cells, b + l2 * cells, cells);
      out[l1 * lags + l2] = s;
      if (symmetric) out[l2 * lags + l1] = s;
    }
  }
}

}  // namespace varnock
