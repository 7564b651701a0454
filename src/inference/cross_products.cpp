#include "inference/cross_products.h"

#include <emmintrin.h>

namespace varnock {
namespace {

// Every sum of products is formed as four running sums over the cells taken in
// turn (cell i into sum i mod 4), the remainder into the first, then
// (s0 + s1) + (s2 + s3): a fixed order that the compiler can keep in vector
// registers. The kernels below differ only in how many sums they form at once.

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

// The four sums of a0 and a1 with b0 and b1, each loaded value used twice. A
// register holds running sums 0 and 1 of one product, another sums 2 and 3;
// multiplication and addition stay separate operations, as in dot().
void dot_2x2(const double* a0, const double* a1, const double* b0, const double* b1, int n,
             double out[4]) {
  __m128d s01[4], s23[4];
  for (int j = 0; j < 4; ++j)
    s01[j] = s23[j] = _mm_setzero_pd();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128d x01 = _mm_loadu_pd(a0 + i), x23 = _mm_loadu_pd(a0 + i + 2);
    const __m128d y01 = _mm_loadu_pd(a1 + i), y23 = _mm_loadu_pd(a1 + i + 2);
    const __m128d u01 = _mm_loadu_pd(b0 + i), u23 = _mm_loadu_pd(b0 + i + 2);
    const __m128d v01 = _mm_loadu_pd(b1 + i), v23 = _mm_loadu_pd(b1 + i + 2);
    s01[0] = _mm_add_pd(s01[0], _mm_mul_pd(x01, u01));
    s23[0] = _mm_add_pd(s23[0], _mm_mul_pd(x23, u23));
    s01[1] = _mm_add_pd(s01[1], _mm_mul_pd(x01, v01));
    s23[1] = _mm_add_pd(s23[1], _mm_mul_pd(x23, v23));
    s01[2] = _mm_add_pd(s01[2], _mm_mul_pd(y01, u01));
    s23[2] = _mm_add_pd(s23[2], _mm_mul_pd(y23, u23));
    s01[3] = _mm_add_pd(s01[3], _mm_mul_pd(y01, v01));
    s23[3] = _mm_add_pd(s23[3], _mm_mul_pd(y23, v23));
  }
  double s[4][4];
  for (int j = 0; j < 4; ++j) {
    _mm_storeu_pd(&s[j][0], s01[j]);
    _mm_storeu_pd(&s[j][2], s23[j]);
  }
  for (; i < n; ++i) {
    s[0][0] += a0[i] * b0[i];
    s[1][0] += a0[i] * b1[i];
    s[2][0] += a1[i] * b0[i];
    s[3][0] += a1[i] * b1[i];
  }
  for (int j = 0; j < 4; ++j)
    out[j] = (s[j][0] + s[j][1]) + (s[j][2] + s[j][3]);
}

}  // namespace

void cross_products(const double* a, const double* b, int lags, int cells, bool symmetric,
                    double* out) {
  auto put = [&](int l1, int l2, double s) {
    out[l1 * lags + l2] = s;
    if (symmetric) out[l2 * lags + l1] = s;
  };
  int l1 = 0;
  for (; l1 + 2 <= lags; l1 += 2) {
    int l2 = symmetric ? l1 : 0;
    if (symmetric) {
      // The diagonal block: its three distinct sums.
      put(l1, l1, dot(a + l1 * cells, b + l1 * cells, cells));
      put(l1, l1 + 1, dot(a + l1 * cells, b + (l1 + 1) * cells, cells));
      put(l1 + 1, l1 + 1, dot(a + (l1 + 1) * cells, b + (l1 + 1) * cells, cells));
      l2 += 2;
    }
    for (; l2 + 2 <= lags; l2 += 2) {
      double s[4];
      dot_2x2(a + l1 * cells, a + (l1 + 1) * cells, b + l2 * cells, b + (l2 + 1) * cells, cells, s);
      put(l1, l2, s[0]);
      put(l1, l2 + 1, s[1]);
      put(l1 + 1, l2, s[2]);
      put(l1 + 1, l2 + 1, s[3]);
    }
    for (; l2 < lags; ++l2) {
      put(l1, l2, dot(a + l1 * cells, b + l2 * cells, cells));
      put(l1 + 1, l2, dot(a + (l1 + 1) * cells, b + l2 * cells, cells));
    }
  }
  for (; l1 < lags; ++l1) {
    for (int l2 = symmetric ? l1 : 0; l2 < lags; ++l2)
      put(l1, l2, dot(a + l1 * cells, b + l2 * cells, cells));
  }
}

}  // namespace varnock
