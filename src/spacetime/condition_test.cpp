#include "spacetime/condition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnock {
namespace {

MATRIX of(std::initializer_list<std::initializer_list<long double>> rows) {
  MATRIX m;
  int i = 0;
  for (const auto& row : rows) {
    int j = 0;
    for (long double v : row)
      m[i][j++] = v;
    ++i;
  }
  return m;
}

// Hand values: ||A||_1 ||A^-1||_1.
TEST(ConditionNumber, HandCases) {
  // [[1, .5], [.5, 1]]: norm 1.5; the inverse (4/3)[[1, -.5], [-.5, 1]] has norm 2.
  EXPECT_NEAR(static_cast<double>(condition_number(of({{1, 0.5}, {0.5, 1}}), 2)), 3.0, 1e-12);
  // The identity, and a permutation: 1.
  EXPECT_NEAR(static_cast<double>(condition_number(of({{0, 1}, {1, 0}}), 2)), 1.0, 1e-15);
  // [[1, 1 - e], [1 - e, 1]]: (2 - e) * (2 - e) / (e (2 - e)) = (2 - e) / e; e a power
  // of two, so that both editions store 1 - e exactly.
  const long double e = 0x1p-20L;
  EXPECT_NEAR(static_cast<double>(condition_number(of({{1, 1 - e}, {1 - e, 1}}), 2) * e),
              static_cast<double>(2 - e), 1e-9);
  EXPECT_TRUE(std::isinf(condition_number(of({{1, 1}, {1, 1}}), 2)));
  // Only the leading block counts.
  EXPECT_NEAR(static_cast<double>(condition_number(of({{2, 9}, {9, 9}}), 1)), 1.0, 1e-15);
}

TEST(ConditionNumber, PartialsAreUntrustworthyWhereRoundingReachesTheFourthDecimal) {
  const long double limit = 0.5e-4L / REAL::ROUNDING;
  EXPECT_FALSE(partials_untrustworthy(limit / 2));
  EXPECT_TRUE(partials_untrustworthy(limit * 2));
  EXPECT_TRUE(partials_untrustworthy(INFINITY));
}

}  // namespace
}  // namespace varnock
