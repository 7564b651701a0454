#include "inference/cofactor_partials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace varnock {
namespace {

double value_of(const ScaledDeterminant& d) {
  return std::ldexp(d.mantissa, d.exponent);
}

struct DeterminantCase {
  std::vector<double> matrix;  // row after row
  int n;
  double expected;
};

// Hand values: (1 .5; .5 1) gives 1 - .25; a row exchange flips the sign;
// equal rows give 0; n = 0 is the empty product.
TEST(LuDeterminant, HandCases) {
  const DeterminantCase cases[] = {
      {{}, 0, 1.0},
      {{-3.5}, 1, -3.5},
      {{1, 0.5, 0.5, 1}, 2, 0.75},
      {{0, 1, 1, 0}, 2, -1.0},
      {{-2, 1, -3, 4}, 2, -5.0},
      {{2, 1, 2, 5}, 2, 8.0},
      {{1, 2, 3, 1, 2, 3, 4, 5, 6}, 3, 0.0},
      // 2 (1 * 1 - 0 * 0) - 1 (0 * 1 - 0 * 3) + 0 = 2, with pivoting on the 3.
      {{2, 1, 0, 0, 1, 0, 3, 0, 1}, 3, 2.0},
  };
  for (const DeterminantCase& c : cases) {
    std::vector<double> a = c.matrix;
    EXPECT_NEAR(value_of(lu_determinant(a.data(), c.n)), c.expected, 1e-15) << "n " << c.n;
  }
}

// Each pivot 1e-200: the product 1e-600 lies far below binary64 and is kept as
// a mantissa and a power of two.
TEST(LuDeterminant, ProductsBeyondTheRangeOfBinary64Keep) {
  std::vector<double> a = {1e-200, 0, 0, 0, 1e-200, 0, 0, 0, 1e-200};
  const ScaledDeterminant d = lu_determinant(a.data(), 3);
  EXPECT_NEAR(std::log10(d.mantissa) + d.exponent * std::log10(2.0), -600.0, 1e-9);
}

// Three variables with r1 = RP[0, 1] = 0.5, r2 = RP[0, 2] = 0.3 and
// r12 = RP[1, 2] = 0.4: the partial of variable 2 is
// (r2 - r1 r12) / sqrt((1 - r1^2)(1 - r12^2)) = 0.1 / sqrt(0.75 * 0.84)
// = 0.125988; of variable 1, (r1 - r2 r12) / sqrt((1 - r2^2)(1 - r12^2))
// = 0.38 / sqrt(0.91 * 0.84) = 0.434463.
TEST(PartialOf, ThreeVariables) {
  const std::vector<double> rp = {1, 0.5, 0.3, 0.5, 1, 0.4, 0.3, 0.4, 1};
  std::vector<double> work;
  minor_of(rp.data(), 3, 0, 0, work);
  const ScaledDeterminant c00 = lu_determinant(work.data(), 2);
  double partial = 0;
  ASSERT_TRUE(partial_of(rp.data(), 3, 2, c00, partial, work));
  EXPECT_NEAR(partial, 0.1 / std::sqrt(0.75 * 0.84), 1e-14);
  ASSERT_TRUE(partial_of(rp.data(), 3, 1, c00, partial, work));
  EXPECT_NEAR(partial, 0.38 / std::sqrt(0.91 * 0.84), 1e-14);
}

// Two variables: the partial is the correlation itself.
TEST(PartialOf, TwoVariablesGiveTheCorrelation) {
  const std::vector<double> rp = {1, -0.62, -0.62, 1};
  std::vector<double> work;
  minor_of(rp.data(), 2, 0, 0, work);
  const ScaledDeterminant c00 = lu_determinant(work.data(), 1);
  double partial = 0;
  ASSERT_TRUE(partial_of(rp.data(), 2, 1, c00, partial, work));
  EXPECT_NEAR(partial, -0.62, 1e-15);
}

// Variables 1 and 2 equal: C(0, 0) is 0 and no partial can be formed; the
// call says so instead of dividing by zero.
TEST(PartialOf, SingularMinorIsUndefined) {
  const std::vector<double> rp = {1, 0.5, 0.5, 0.5, 1, 1, 0.5, 1, 1};
  std::vector<double> work;
  minor_of(rp.data(), 3, 0, 0, work);
  const ScaledDeterminant c00 = lu_determinant(work.data(), 2);
  double partial = 7;
  EXPECT_FALSE(partial_of(rp.data(), 3, 1, c00, partial, work));
  EXPECT_EQ(partial, 7);
}

// Sums of products (4, 2; 2, 9) give the correlation 2 / sqrt(36) = 1/3; a
// variable without variation gives none.
TEST(CorrelationsOf, FromSumsOfProducts) {
  const std::vector<double> gram = {4, 2, 2, 9};
  std::vector<double> rp(4);
  ASSERT_TRUE(correlations_of(gram.data(), 2, rp.data()));
  EXPECT_NEAR(rp[1], 1.0 / 3, 1e-15);
  EXPECT_NEAR(rp[2], 1.0 / 3, 1e-15);
  EXPECT_NEAR(rp[0], 1.0, 1e-15);
  const std::vector<double> flat = {4, 0, 0, 0};
  EXPECT_FALSE(correlations_of(flat.data(), 2, rp.data()));
}

}  // namespace
}  // namespace varnock
