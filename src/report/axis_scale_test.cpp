#include "report/axis_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnock {
namespace {

struct ScaleCase {
  double low, high;
  int target;
  std::vector<double> ticks;
};

// Range / target gives the raw step; the round step is the next of 1, 2, 2.5
// and 5 times a power of ten; the ends are the multiples enclosing the range.
const ScaleCase CASES[] = {
    {0.03, 0.97, 5, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}},        // raw 0.188 -> 0.2
    {-0.45, 1.0, 4, {-0.5, 0.0, 0.5, 1.0}},                 // raw 0.3625 -> 0.5
    {-1.0, 1.0000000001, 4, {-1.0, -0.5, 0.0, 0.5, 1.0}},   // 1 within rounding of a tick
    {12.0, 87.0, 5, {0.0, 20.0, 40.0, 60.0, 80.0, 100.0}},  // raw 15 -> 20
    {-0.04, 0.11, 6, {-0.050, -0.025, 0.0, 0.025, 0.050, 0.075, 0.100, 0.125}},  // raw 0.025
    {3.0, 3.0, 4, {2.6, 2.8, 3.0, 3.2, 3.4}},  // widened by 10 %: raw 0.15 -> 0.2
};

TEST(NiceScale, TicksAtRoundValuesEnclosingTheRange) {
  for (const ScaleCase& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
    const AxisScale scale = nice_scale(c.low, c.high, c.target);
    ASSERT_EQ(scale.ticks.size(), c.ticks.size());
    for (std::size_t i = 0; i < c.ticks.size(); ++i)
      EXPECT_NEAR(scale.ticks[i], c.ticks[i], 1e-9);
    EXPECT_DOUBLE_EQ(scale.low, scale.ticks.front());
    EXPECT_DOUBLE_EQ(scale.high, scale.ticks.back());
  }
}

TEST(NiceScale, MapsLinearly) {
  const AxisScale scale = nice_scale(0.0, 1.0, 5);
  EXPECT_DOUBLE_EQ(scale.map(0.0, 500, 100), 500);
  EXPECT_DOUBLE_EQ(scale.map(1.0, 500, 100), 100);
  EXPECT_DOUBLE_EQ(scale.map(0.25, 500, 100), 400);
}

TEST(TickLabel, DecimalsOfTheStep) {
  EXPECT_EQ(tick_label(0.5, 0.5), "0.5");
  EXPECT_EQ(tick_label(-1.0, 0.5), "-1.0");
  EXPECT_EQ(tick_label(0.075, 0.025), "0.075");
  EXPECT_EQ(tick_label(40.0, 20.0), "40");
  EXPECT_EQ(tick_label(-1e-17, 0.2), "0.0");  // no "-0.0"
}

// Labels of lag orders first .. last in panels of several widths, each label
// as wide as its digits (7 pixels a digit) and wanting a gap of half that
// beside it: no two labels meet for 1 .. 2000 lags, and the thinning is no
// coarser than the 1-2-5 steps need (the gap between labels stays below 2.5
// times what they need, except beside the first, where one more step may be
// left out).
TEST(ThinnedLabels, NoTwoLabelsMeetForAnyNumberOfLags) {
  const auto width_of = [](int n) { return 7.0 * static_cast<double>(std::to_string(n).size()); };
  for (int first : {0, 1}) {
    for (double panel : {180.0, 420.0, 1100.0}) {
      for (int lags = 1; lags <= 2000; ++lags) {
        const int last = first + lags - 1;
        const double spacing = panel / lags;
        const double needed = width_of(last) * 1.5;
        const std::vector<int> labels = thinned_labels(first, last, spacing, needed);
        SCOPED_TRACE(testing::Message() << "lags " << first << " .. " << last << " in " << panel);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), first);
        EXPECT_LE(labels.back(), last);
        for (std::size_t i = 1; i < labels.size(); ++i) {
          const double gap = (labels[i] - labels[i - 1]) * spacing;
          ASSERT_GE(gap, (width_of(labels[i]) + width_of(labels[i - 1])) / 2 * 1.5)
              << labels[i - 1] << " and " << labels[i] << " meet";
          EXPECT_LT(gap, 2.5 * needed * (i == 1 ? 2 : 1) + spacing) << "thinned too much";
        }
        if (spacing >= needed) {
          EXPECT_EQ(labels.size(), static_cast<std::size_t>(lags));
        }
        // Labels stand on round numbers: the step's multiples (or odd steps
        // of 2 from the first).
        if (labels.size() > 2) {
          const int step = labels[2] - labels[1];
          for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_EQ((labels[i] - (step <= 2 ? first : 0)) % step, 0) << labels[i];
        }
      }
    }
  }
}

TEST(ThinnedLabels, StepsOfOneTwoFive) {
  EXPECT_EQ(thinned_labels(1, 10, 30, 20), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(thinned_labels(1, 10, 15, 20), (std::vector<int>{1, 3, 5, 7, 9}));
  // Step 5 from 1: 5 stands 4 spacings from 1, enough; with step 10 the 10
  // stands 9 spacings from 1.
  EXPECT_EQ(thinned_labels(1, 20, 5, 20), (std::vector<int>{1, 5, 10, 15, 20}));
  EXPECT_EQ(thinned_labels(0, 40, 3, 20), (std::vector<int>{0, 10, 20, 30, 40}));
  // 200 is nearer to 1 than a label's room at a step of 200 (199 x 0.1
  // pixels): it is left out.
  EXPECT_EQ(thinned_labels(1, 1000, 0.1, 20), (std::vector<int>{1, 400, 600, 800, 1000}));
  EXPECT_EQ(thinned_labels(3, 2, 10, 5), std::vector<int>{});
  EXPECT_EQ(thinned_labels(7, 7, 10, 50), std::vector<int>{7});
}

}  // namespace
}  // namespace varnock
