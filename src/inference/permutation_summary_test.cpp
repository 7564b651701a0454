#include "inference/permutation_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace varnock {
namespace {

// Observed 0.5 against 0.1, -0.6, 0.5, 0.2: two permuted values (-0.6 and 0.5)
// are at least as large in magnitude, p = (1 + 2) / (4 + 1) = 0.6. Mean 0.05;
// squared deviations 0.0025, 0.4225, 0.2025, 0.0225, sd = sqrt(0.65 / 4) =
// 0.403113; z = 0.45 / 0.403113 = 1.116313. Sorted -0.6, 0.1, 0.2, 0.5: the
// 2.5 % quantile at h = 3 * 0.025 = 0.075 is -0.6 + 0.075 * 0.7 = -0.5475, the
// 97.5 % quantile at h = 2.925 is 0.2 + 0.925 * 0.3 = 0.4775.
TEST(Summarise, HandCalculation) {
  std::vector<double> permuted = {0.1, -0.6, 0.5, 0.2};
  const ValueSummary s = summarise(0.5, permuted);
  EXPECT_TRUE(s.defined);
  EXPECT_DOUBLE_EQ(s.observed, 0.5);
  EXPECT_DOUBLE_EQ(s.p_sim, 0.6);
  EXPECT_NEAR(s.mean, 0.05, 1e-15);
  EXPECT_NEAR(s.sd, std::sqrt(0.1625), 1e-15);
  ASSERT_TRUE(s.has_z);
  EXPECT_NEAR(s.z_sim, 0.45 / std::sqrt(0.1625), 1e-13);
  EXPECT_NEAR(s.q025, -0.5475, 1e-15);
  EXPECT_NEAR(s.q975, 0.4775, 1e-15);
}

// The observed value beyond every permuted one gives the smallest p-value,
// 1 / (N + 1); a negative observed value is compared by magnitude.
TEST(Summarise, ExtremeAndNegativeValues) {
  std::vector<double> permuted = {0.1, -0.2, 0.05, 0.3};
  EXPECT_DOUBLE_EQ(summarise(0.9, permuted).p_sim, 0.2);
  permuted = {0.1, -0.2, 0.05, 0.3};
  EXPECT_DOUBLE_EQ(summarise(-0.25, permuted).p_sim, 0.4);  // 0.3 only
}

// Permuted values equal to the observed one up to rounding count as ties.
TEST(Summarise, RoundingTiesCount) {
  std::vector<double> permuted = {0.3 - 1e-15, 0.1};
  EXPECT_DOUBLE_EQ(summarise(0.3, permuted).p_sim, 2.0 / 3);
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
