#include "report/axis_scale.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace varnock
