#include "engine/cross_product_kernel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace varnock {
namespace {

// Four doubles; the compiler maps it to one AVX register, or two SSE2 ones.
typedef double v4 __attribute__((vector_size(32)));

inline v4 load(const double* p) {
  v4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

constexpr long CHUNK = 512;  // cells of one pass over the blocks of sums
constexpr int BI = 3, BJ = 4;

// acc[i][j] += a_i(c) * b_j(c) for the cells [c0, c1) (a multiple of 4 apart).
void full_block(const double* const* ap, const double* const* bp, long c0, long c1, v4* acc,
                int kb) {
  v4 s00 = acc[0], s01 = acc[1], s02 = acc[2], s03 = acc[3];
  v4 s10 = acc[kb], s11 = acc[kb + 1], s12 = acc[kb + 2], s13 = acc[kb + 3];
  v4 s20 = acc[2 * kb], s21 = acc[2 * kb + 1], s22 = acc[2 * kb + 2], s23 = acc[2 * kb + 3];
  for (long c = c0; c < c1; c += 4) {
    const v4 x0 = load(ap[0] + c), x1 = load(ap[1] + c), x2 = load(ap[2] + c);
    const v4 y0 = load(bp[0] + c), y1 = load(bp[1] + c), y2 = load(bp[2] + c),
             y3 = load(bp[3] + c);
    s00 += x0 * y0;
    s01 += x0 * y1;
    s02 += x0 * y2;
    s03 += x0 * y3;
    s10 += x1 * y0;
    s11 += x1 * y1;
    s12 += x1 * y2;
    s13 += x1 * y3;
    s20 += x2 * y0;
    s21 += x2 * y1;
    s22 += x2 * y2;
    s23 += x2 * y3;
  }
  acc[0] = s00, acc[1] = s01, acc[2] = s02, acc[3] = s03;
  acc[kb] = s10, acc[kb + 1] = s11, acc[kb + 2] = s12, acc[kb + 3] = s13;
  acc[2 * kb] = s20, acc[2 * kb + 1] = s21, acc[2 * kb + 2] = s22, acc[2 * kb + 3] = s23;
}

}  // namespace

void cross_product(const double* a, int ka, const double* b, int kb, long n, double* out) {
  std::vector<v4> acc(static_cast<std::size_t>(ka) * kb, v4{0.0, 0.0, 0.0, 0.0});
  const long n4 = n - n % 4;
  for (long c0 = 0; c0 < n4; c0 += CHUNK) {
    const long c1 = std::min(c0 + CHUNK, n4);
    for (int i0 = 0; i0 < ka; i0 += BI) {
      for (int j0 = 0; j0 < kb; j0 += BJ) {
        v4* block = acc.data() + static_cast<std::size_t>(i0) * kb + j0;
        if (i0 + BI <= ka && j0 + BJ <= kb) {
          const double* ap[BI] = {a + i0 * n, a + (i0 + 1) * n, a + (i0 + 2) * n};
          const double* bp[BJ] = {b + j0 * n, b + (j0 + 1) * n, b + (j0 + 2) * n,
                                  b + (j0 + 3) * n};
          full_block(ap, bp, c0, c1, block, kb);
          continue;
        }
        // A block at the edge: its sums one by one, the same lanes.
        for (int i = i0; i < std::min(i0 + BI, ka); ++i) {
          for (int j = j0; j < std::min(j0 + BJ, kb); ++j) {
            v4 s = acc[static_cast<std::size_t>(i) * kb + j];
            const double* x = a + i * n;
            const double* y = b + j * n;
            for (long c = c0; c < c1; c += 4)
              s += load(x + c) * load(y + c);
            acc[static_cast<std::size_t>(i) * kb + j] = s;
          }
        }
      }
    }
  }
  for (int i = 0; i < ka; ++i) {
    for (int j = 0; j < kb; ++j) {
      const v4 s = acc[static_cast<std::size_t>(i) * kb + j];
      double sum = (s[0] + s[1]) + (s[2] + s[3]);
      for (long c = n4; c < n; ++c)
        sum += a[i * n + c] * b[j * n + c];
      out[static_cast<std::size_t>(j) * ka + i] = sum;
    }
  }
}

}  // namespace varnock
