#include "inference/multiple_tests.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace varnock {
namespace {

// By hand, m = 4, p = 0.01, 0.04, 0.03, 0.005 (ascending: 0.005, 0.01, 0.03,
// 0.04). Holm: 4 x 0.005 = 0.02, 3 x 0.01 = 0.03, 2 x 0.03 = 0.06, then
// max(0.06, 1 x 0.04) = 0.06. Benjamini-Hochberg from the largest: 4 x 0.04 / 4
// = 0.04, min(0.04, 4 x 0.03 / 3 = 0.04), 4 x 0.01 / 2 = 0.02, min(0.02, 4 x
// 0.005 / 1 = 0.02).
TEST(MultipleTests, HandCalculation) {
  const std::vector<double> p = {0.01, 0.04, 0.03, 0.005};
  const std::vector<double> holm = holm_adjusted(p), fdr = fdr_adjusted(p);
  const double want_holm[] = {0.03, 0.06, 0.06, 0.02}, want_fdr[] = {0.02, 0.04, 0.04, 0.02};
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_NEAR(holm[i], want_holm[i], 1e-15) << i;
    EXPECT_NEAR(fdr[i], want_fdr[i], 1e-15) << i;
  }
  EXPECT_TRUE(holm_adjusted({}).empty());
  EXPECT_EQ(holm_adjusted({0.3}), std::vector<double>{0.3});
  EXPECT_EQ(fdr_adjusted({0.3}), std::vector<double>{0.3});
  EXPECT_EQ(holm_adjusted({0.6, 0.7}), (std::vector<double>{1.0, 1.0}));
}

// On random p-values of every length up to 60 (the lags of a large table):
// each adjusted value lies in [raw, 1], Holm's at least Benjamini-Hochberg's,
// and both keep the order of the raw values.
TEST(MultipleTests, AdjustedValuesAreMonotoneAndNotBelowTheRawOnes) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int m = 1; m <= 60; ++m) {
    std::vector<double> p(static_cast<std::size_t>(m));
    for (double& v : p)
      v = uniform(rng) * uniform(rng);
    const std::vector<double> holm = holm_adjusted(p), fdr = fdr_adjusted(p);
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_GE(fdr[i], p[i]);
      EXPECT_GE(holm[i], fdr[i]);
      EXPECT_LE(holm[i], 1.0);
      for (std::size_t j = 0; j < p.size(); ++j) {
        if (p[i] < p[j]) {
          EXPECT_LE(holm[i], holm[j]);
          EXPECT_LE(fdr[i], fdr[j]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace varnock
