#include "inference/factor_partials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "inference/cofactor_partials.h"

namespace varnock {
namespace {

// The correlation matrix of `variables` columns of `n` random observations,
// each column mixed with the one before by `mixing` (near 1: nearly collinear).
std::vector<double> random_correlations(int variables, int n, double mixing, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> z(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(variables) * n);
  for (int v = 0; v < variables; ++v) {
    for (int i = 0; i < n; ++i) {
      const double own = z(rng);
      x[v * n + i] = v == 0 ? own : mixing * x[(v - 1) * n + i] + (1 - mixing) * own;
    }
  }
  std::vector<double> gram(static_cast<std::size_t>(variables) * variables), rp(gram.size());
  for (int a = 0; a < variables; ++a) {
    for (int b = 0; b < variables; ++b) {
      double s = 0;
      for (int i = 0; i < n; ++i)
        s += x[a * n + i] * x[b * n + i];
      gram[a * variables + b] = s;
    }
  }
  EXPECT_TRUE(correlations_of(gram.data(), variables, rp.data()));
  return rp;
}

// The partials by cofactors, two determinants each.
std::vector<double> cofactor_reference(const std::vector<double>& rp, int dim,
                                       std::vector<bool>& defined) {
  std::vector<double> work, out(static_cast<std::size_t>(dim - 1));
  defined.assign(out.size(), false);
  minor_of(rp.data(), dim, 0, 0, work);
  const ScaledDeterminant c00 = lu_determinant(work.data(), dim - 1);
  for (int n = 1; n < dim; ++n) {
    double partial = 0;
    defined[n - 1] = partial_of(rp.data(), dim, n, c00, partial, work);
    out[n - 1] = partial;
  }
  return out;
}

// From 2 variables to the 56 of the largest space-time run (temporal lag
// order 5, spatial lag order 10), well and badly conditioned: the Cholesky
// partials are the cofactors' to rounding.
TEST(FactorPartials, AgreeWithTheCofactors) {
  PartialsWork work;
  for (const int dim : {2, 3, 7, 23, 56}) {
    for (const double mixing : {0.2, 0.9}) {
      const std::vector<double> rp = random_correlations(dim, 400, mixing, dim);
      std::vector<bool> reference_defined;
      const std::vector<double> reference = cofactor_reference(rp, dim, reference_defined);
      std::vector<double> partials(static_cast<std::size_t>(dim - 1));
      ASSERT_TRUE(cholesky_partials(rp.data(), dim, partials.data(), work)) << dim;
      for (int n = 1; n < dim; ++n) {
        ASSERT_TRUE(reference_defined[n - 1]);
        EXPECT_NEAR(partials[n - 1], reference[n - 1], 1e-12) << "dim " << dim << " n " << n;
      }
    }
  }
}

// Three variables by hand (see PartialOf.ThreeVariables): 0.434463 and
// 0.125988.
TEST(FactorPartials, ThreeVariablesByHand) {
  const std::vector<double> rp = {1, 0.5, 0.3, 0.5, 1, 0.4, 0.3, 0.4, 1};
  PartialsWork work;
  double partials[2];
  bool defined[2];
  first_variable_partials(rp.data(), 3, partials, defined, work);
  ASSERT_TRUE(defined[0] && defined[1]);
  EXPECT_NEAR(partials[0], 0.38 / std::sqrt(0.91 * 0.84), 1e-15);
  EXPECT_NEAR(partials[1], 0.1 / std::sqrt(0.75 * 0.84), 1e-15);
}

// Not positive definite (correlations 0.9, 0.9 and -0.9 cannot all hold), and
// singular (two equal variables): no Cholesky factor; the partials are the
// cofactors' own, bit for bit, defined where they are.
TEST(FactorPartials, MatrixNotPositiveDefiniteFallsBackToTheCofactors) {
  const std::vector<std::vector<double>> matrices = {
      {1, 0.9, 0.9, 0.9, 1, -0.9, 0.9, -0.9, 1},
      {1, 0.5, 0.5, 0.5, 1, 1, 0.5, 1, 1},
  };
  PartialsWork work;
  for (const std::vector<double>& rp : matrices) {
    double partials[2];
    bool defined[2];
    EXPECT_FALSE(cholesky_partials(rp.data(), 3, partials, work));
    first_variable_partials(rp.data(), 3, partials, defined, work);
    std::vector<bool> reference_defined;
    const std::vector<double> reference = cofactor_reference(rp, 3, reference_defined);
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(defined[n], reference_defined[n]) << n;
      if (defined[n]) {
        EXPECT_EQ(partials[n], reference[n]) << n;
      }
    }
  }
}

}  // namespace
}  // namespace varnock
