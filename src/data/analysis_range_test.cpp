#include "data/analysis_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace varnock {
namespace {

// A 1 x 2 lattice of two times from the values in storage order.
LatticeSeries two_by_two(std::vector<double> values) {
  return LatticeSeries(1, 2, 2, std::move(values));
}

TEST(AnalysisRange, TheBoundGrowsWithEachDifferencingAndTheWeights) {
  const LatticeSeries s = two_by_two({1, -3, 2, 0});
  struct Case {
    bool temporal, spatial;
    long double weight, bound;
  };
  // M = 3; a temporal difference doubles it, a spatial one multiplies it by
  // 1 + weight; the deviation is (1 + weight) M, squared, times 4 values.
  const Case cases[] = {
      {false, false, 1, 4 * 6.0L * 6},
      {true, false, 1, 4 * 12.0L * 12},
      {false, true, 2, 4 * 27.0L * 27},
      {true, true, 2, 4 * 54.0L * 54},
  };
  for (const Case& c : cases) {
    AnalysedValues how;
    how.temporal_diff = c.temporal;
    how.spatial_diff = c.spatial;
    how.weight = c.weight;
    const SumBound b = analysis_sum_bound(s, how);
    EXPECT_EQ(b.bound, c.bound);
    EXPECT_EQ(b.largest, 1u);
  }
  // The transformed values count: the square of -3 is 9.
  AnalysedValues squared;
  squared.transform = TRANSFORM_TYPE::SQUARED;
  EXPECT_EQ(analysis_sum_bound(s, squared).bound, 4 * 18.0L * 18);
  // A missing cell counts neither in n nor in M.
  LatticeSeries holed = two_by_two({1, -3, 2, 0});
  holed.set_missing(1, 1, 2);
  const SumBound b = analysis_sum_bound(holed, AnalysedValues{});
  EXPECT_EQ(b.bound, 3 * 4.0L * 4);
  EXPECT_EQ(b.largest, 2u);
}

TEST(AnalysisRange, TheBoundOnThreadsNamesTheFirstExtremeCell) {
  // 1024 x 1024 x 3 values in [0, 1): on 3 threads a part of a time each.
  // The smallest value stands in times 2 and 3, the largest in times 1 and 3.
  const int side = 1024, times = 3;
  const std::size_t cells = std::size_t{side} * side;
  std::vector<double> values(cells * times);
  std::uint64_t state = 7;
  for (double& v : values) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    v = static_cast<double>(state >> 40) / (1 << 24);
  }
  const std::size_t low_first = cells + 17, low_again = 2 * cells + 5;
  const std::size_t high_first = 40, high_again = 2 * cells + 900;
  struct Case {
    const char* name;
    double low, high;
    bool binary32;
    std::size_t hole;  // a missing cell, or values.size() for none
    std::size_t largest;
  };
  const std::size_t none = values.size();
  const Case cases[] = {
      {"the smallest of larger magnitude", -3, 2, false, none, low_first},
      {"the largest of larger magnitude", -3, 5, false, none, high_first},
      {"binary32", -3, 2, true, none, low_first},
      {"the first smallest missing", -3, 2, false, low_first, low_again},
      {"the first largest missing", -3, 5, false, high_first, high_again},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LatticeSeries s(side, side, times,
                    c.binary32 ? LatticeSeries::ValueType::BINARY32 : LatticeSeries::ValueType::BINARY64);
    for (std::size_t i = 0; i < values.size(); ++i)
      s.set_value_at(i, values[i]);
    for (std::size_t i : {low_first, low_again})
      s.set_value_at(i, c.low);
    for (std::size_t i : {high_first, high_again})
      s.set_value_at(i, c.high);
    if (c.hole != none) s.set_missing_at(c.hole);
    // n present values, M the larger magnitude, the deviation 2 M.
    const long double n = static_cast<long double>(values.size() - (c.hole != none ? 1 : 0));
    const long double deviation = 2 * std::max(-c.low, c.high);
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(threads);
      const SumBound b = analysis_sum_bound(s, AnalysedValues{}, threads);
      EXPECT_EQ(b.largest, c.largest);
      EXPECT_EQ(b.bound, n * deviation * deviation);
    }
  }
}

TEST(AnalysisRange, ConstantValuesOrConstantDifferences) {
  struct Case {
    std::vector<double> values;
    bool temporal;
    TRANSFORM_TYPE transform;
    bool constant;
  };
  const Case cases[] = {
      {{7, 7, 7, 7}, false, TRANSFORM_TYPE::NONE, true},
      {{7, 7, 7, 7.5}, false, TRANSFORM_TYPE::NONE, false},
      // A trend of 2 a time in every cell: its differences do not vary.
      {{1, 5, 3, 7}, true, TRANSFORM_TYPE::NONE, true},
      {{1, 5, 3, 8}, true, TRANSFORM_TYPE::NONE, false},
      {{1, 5, 3, 7}, false, TRANSFORM_TYPE::NONE, false},
      // -2 and 2 differ, their squares do not.
      {{-2, 2, 2, -2}, false, TRANSFORM_TYPE::SQUARED, true},
  };
  for (const Case& c : cases) {
    AnalysedValues how;
    how.temporal_diff = c.temporal;
    how.transform = c.transform;
    EXPECT_EQ(analysed_values_constant(two_by_two(c.values), how), c.constant);
  }
  // The difference of a cell is formed only where it is present at both times.
  LatticeSeries holed = two_by_two({1, 5, 3, 100});
  holed.set_missing(2, 1, 2);
  AnalysedValues how;
  how.temporal_diff = true;
  EXPECT_TRUE(analysed_values_constant(holed, how));
}

TEST(AnalysisRange, ValuesThatRepeatFromTimeToTime) {
  struct Case {
    std::vector<double> values;  // 1 x 2 lattice, 3 times
    bool temporal;
    bool repeat;
  };
  const Case cases[] = {
      {{1, 5, 1, 5, 1, 5}, false, true},
      {{1, 5, 1, 5, 1, 5.5}, false, false},
      // Each cell its own trend: 1, 3, 5 and 5, 4, 3.
      {{1, 5, 3, 4, 5, 3}, true, true},
      {{1, 5, 3, 4, 5, 2}, true, false},
  };
  for (const Case& c : cases) {
    AnalysedValues how;
    how.temporal_diff = c.temporal;
    EXPECT_EQ(analysed_values_repeat_in_time(LatticeSeries(1, 2, 3, std::vector<double>(c.values)), how),
              c.repeat);
  }
}

}  // namespace
}  // namespace varnock
