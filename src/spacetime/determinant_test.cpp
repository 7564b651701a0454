#include "spacetime/determinant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace varnock {
namespace {

// A MATRIX whose block rows and columns 1 .. n hold `rows`; the rest is 0.
MATRIX block(std::initializer_list<std::vector<long double>> rows) {
  MATRIX m;
  int i = 1;
  for (const auto& row : rows) {
    for (int j = 1; j <= static_cast<int>(row.size()); ++j)
      m[i][j] = row[j - 1];
    ++i;
  }
  return m;
}

long double determinant_of(const MATRIX& m, int n) {
  REAL det = 12345.0L;  // overwritten by every call
  DETERMINANT(m, static_cast<std::int16_t>(n), det);
  return det;
}

struct Case {
  const char* what;
  std::initializer_list<std::vector<long double>> rows;
  long double expected;
  bool exact;  // no exponential in the way: the power of ten is 10^0
};

TEST(Determinant, BlocksWithKnownValues) {
  const Case cases[] = {
      {"order 0", {}, 1.0L, true},
      // 0.3: mantissa 3, power -1, so 3 * exp(-ln 10) up to rounding.
      {"order 1", {{0.3L}}, 0.3L, false},
      // 1 * 1 - 0.5 * 0.5; the mantissa 7.5 goes through exp(-ln 10).
      {"correlation block", {{1, 0.5L}, {0.5L, 1}}, 0.75L, false},
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.0L, true},
      // Rows 1 and 3 equal: column 2 below the diagonal becomes (1, 0), then
      // the last diagonal entry 2 * -0 + 0 is exactly 0.
      {"two equal rows", {{2, 4, 6}, {1, 3, 5}, {2, 4, 6}}, 0.0L, true},
      // 1 > 0 picks row 2 for column 1: one exchange, so -1 * 1 * 1.
      {"exchange", {{0, 1}, {1, 0}}, -1.0L, true},
      // -2 > -3 keeps row 1: multiplier 1.5, diagonal -2 and 4 - 1.5 = 2.5.
      {"signed pivot search", {{-2, 1}, {-3, 4}}, -5.0L, true},
      // Equal candidates keep row 1: diagonal 2 and 5 - 1 = 4.
      {"tie keeps the lowest row", {{2, 1}, {2, 5}}, 8.0L, true},
      // An even permutation: two exchanges, the signs cancel.
      {"cyclic permutation", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 1.0L, true},
      // The second-difference matrix of order 4 has determinant 4 + 1.
      {"tridiagonal", {{2, -1, 0, 0}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}}, 5.0L, false},
  };
  for (const Case& c : cases) {
    const long double det = determinant_of(block(c.rows), static_cast<int>(c.rows.size()));
    if (c.exact) {
      EXPECT_EQ(det, c.expected) << c.what;
    } else {
      EXPECT_NEAR(det, c.expected, 1e-11L * std::fabs(c.expected)) << c.what;
    }
  }
}

// A column whose largest signed value is 0 but which holds a negative entry
// must still be eliminated, with the most negative entry as pivot.
TEST(Determinant, ZeroLargestValueWithNegativeEntryInColumn) {
  // (-1)(3) - (2)(0) = -3: the 0 below the diagonal beats -1 in the signed
  // search; skipping the column would leave the sign of that row and give 3.
  EXPECT_EQ(determinant_of(block({{-1, 2}, {0, 3}}), 2), -3.0L);
  // (0)(3) - (1)(-2) = 2: the 0 on the diagonal is the largest signed value;
  // skipping the column would give 0. Pivot row 2, one exchange: -(-2 * 1).
  EXPECT_EQ(determinant_of(block({{0, 1}, {-2, 3}}), 2), 2.0L);
  // A column that is 0 at and below the diagonal really is singular.
  EXPECT_EQ(determinant_of(block({{0, 1}, {0, 3}}), 2), 0.0L);
}

TEST(Determinant, CallersMatrixIsUnchanged) {
  const MATRIX m = block({{0, 1, 2}, {3, -4, 5}, {6, 7, 0.5L}});
  const MATRIX before = m;
  determinant_of(m, 3);
  for (int i = 0; i < MATRIX_DIM; ++i) {
    for (int j = 0; j < MATRIX_DIM; ++j) {
      ASSERT_EQ(static_cast<long double>(m[i][j]), static_cast<long double>(before[i][j]))
          << i << "," << j;
    }
  }
}

TEST(Determinant, LargestOrderOfTheEdition) {
  // The identity plus 1 in the first column below the diagonal is lower
  // triangular with a unit diagonal: exactly 1 at the largest accepted order.
  MATRIX m;
  const int n = edition::DETERMINANT_SIZE;
  for (int i = 1; i <= n; ++i) {
    m[i][i] = 1.0L;
    if (i > 1) m[i][1] = 1.0L;
  }
  EXPECT_EQ(determinant_of(m, n), 1.0L);
}

}  // namespace
}  // namespace varnock
