// The determinant's range with the console edition's binary64 reals.
#include <gtest/gtest.h>

#include "spacetime/determinant.h"

namespace varnock {
namespace {

TEST(DeterminantConsole, TinyDeterminantIsKept) {
  // Upper triangular with 1e-20 on the diagonal: 1e-20^3 = 1e-60. The
  // mantissa stays at 1 and the power of ten reaches -60 before exp applies it.
  MATRIX m;
  for (int i = 1; i <= 3; ++i) {
    m[i][i] = 1e-20L;
    for (int j = i + 1; j <= 3; ++j)
      m[i][j] = 1.0L;
  }
  REAL det;
  DETERMINANT(m, 3, det);
  EXPECT_NEAR(det, 1e-60L, 1e-72L);
}

}  // namespace
}  // namespace varnock
