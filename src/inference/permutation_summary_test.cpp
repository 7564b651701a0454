#include "inference/permutation_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace varnock {
namespace {

// Observed 0.5 against 0.1, -0.6, 0.5, 0.2: mean 0.05, the observed value 0.45
// from it; two permuted values (-0.6 and 0.5) are at least as far, p = (1 + 2)
// / (4 + 1) = 0.6. One is >= 0.5 (p_greater 2 / 5), all four <= 0.5 (p_less
// 5 / 5). Squared deviations 0.0025, 0.4225, 0.2025, 0.0225, sd = sqrt(0.65 / 4) =
// 0.403113; z = 0.45 / 0.403113 = 1.116313. Sorted -0.6, 0.1, 0.2, 0.5: the
// 2.5 % quantile at h = 3 * 0.025 = 0.075 is -0.6 + 0.075 * 0.7 = -0.5475, the
// 97.5 % quantile at h = 2.925 is 0.2 + 0.925 * 0.3 = 0.4775.
TEST(Summarise, HandCalculation) {
  std::vector<double> permuted = {0.1, -0.6, 0.5, 0.2};
  const ValueSummary s = summarise(0.5, permuted);
  EXPECT_TRUE(s.defined);
  EXPECT_DOUBLE_EQ(s.observed, 0.5);
  EXPECT_EQ(s.n_formed, 4);
  EXPECT_DOUBLE_EQ(s.p_sim, 0.6);
  EXPECT_DOUBLE_EQ(s.p_greater, 0.4);
  EXPECT_DOUBLE_EQ(s.p_less, 1.0);
  EXPECT_NEAR(s.mean, 0.05, 1e-15);
  EXPECT_NEAR(s.sd, std::sqrt(0.1625), 1e-15);
  ASSERT_TRUE(s.has_z);
  EXPECT_NEAR(s.z_sim, 0.45 / std::sqrt(0.1625), 1e-13);
  EXPECT_NEAR(s.q025, -0.5475, 1e-15);
  EXPECT_NEAR(s.q975, 0.4775, 1e-15);
}

// The observed value beyond every permuted one gives the smallest p-value,
// 1 / (N + 1), on either side of the permutation mean (0.0625 here): -0.25 is
// 0.3125 below it, and no permuted value is as far (|0.3| is larger, but only
// 0.2375 from the mean).
TEST(Summarise, ExtremeValuesOnEitherSide) {
  std::vector<double> permuted = {0.1, -0.2, 0.05, 0.3};
  EXPECT_DOUBLE_EQ(summarise(0.9, permuted).p_sim, 0.2);
  permuted = {0.1, -0.2, 0.05, 0.3};
  const ValueSummary s = summarise(-0.25, permuted);
  EXPECT_DOUBLE_EQ(s.p_sim, 0.2);
  EXPECT_DOUBLE_EQ(s.p_less, 0.2);
  EXPECT_DOUBLE_EQ(s.p_greater, 1.0);
}

// A null centred far from 0, as a trend in the time means leaves it: a value
// below the whole permutation distribution is extreme however small its
// magnitude (about 0, every permuted value would be larger: p = 1).
TEST(Summarise, ValueBelowANullCentredAwayFromZeroIsExtreme) {
  std::vector<double> permuted = {0.6, 0.7, 0.8, 0.65, 0.75};
  const ValueSummary s = summarise(0.157, permuted);
  EXPECT_DOUBLE_EQ(s.p_sim, 1.0 / 6);
  EXPECT_DOUBLE_EQ(s.p_less, 1.0 / 6);
  EXPECT_LT(s.observed, s.q025);
}

// One-sided p-values: a value equal to a permuted one counts on both sides, so
// p_greater + p_less >= 1 always, and = 1 + (1 + ties) / (N + 1).
TEST(Summarise, OneSidedValuesOverlapByTheTies) {
  for (const double observed : {-1.0, 0.2, 0.25, 0.3, 2.0}) {
    std::vector<double> permuted = {0.1, 0.2, 0.2, 0.3, 0.4};
    const int ties = observed == 0.2 ? 2 : observed == 0.3 ? 1 : 0;
    const ValueSummary s = summarise(observed, permuted);
    EXPECT_DOUBLE_EQ(s.p_greater + s.p_less, 1.0 + (1.0 + ties) / 6.0) << observed;
  }
}

// No permutation formed the value: it stays defined, with n_formed 0 and no
// statistic.
TEST(Summarise, NoFormedPermutation) {
  std::vector<double> permuted;
  const ValueSummary s = summarise(0.4, permuted);
  EXPECT_TRUE(s.defined);
  EXPECT_EQ(s.n_formed, 0);
  EXPECT_FALSE(s.has_z);
}

// Permuted values equal to the observed one up to rounding count as ties.
TEST(Summarise, RoundingTiesCount) {
  std::vector<double> permuted = {0.3 - 1e-15, 0.1};
  const ValueSummary s = summarise(0.3, permuted);
  EXPECT_DOUBLE_EQ(s.p_greater, 2.0 / 3);
  EXPECT_DOUBLE_EQ(s.p_less, 1.0);
}

// All permuted values equal: sd 0, no standardised deviate; one permutation
// gives both quantiles as its value.
TEST(Summarise, NoSpreadGivesNoDeviate) {
  std::vector<double> permuted = {0.25};
  const ValueSummary s = summarise(0.5, permuted);
  EXPECT_EQ(s.sd, 0.0);
  EXPECT_FALSE(s.has_z);
  EXPECT_EQ(s.q025, 0.25);
  EXPECT_EQ(s.q975, 0.25);
}

}  // namespace
}  // namespace varnock
