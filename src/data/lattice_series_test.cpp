/*
 * Exercises a small series built in memory through its public accessors: the storage order, the
 * counting of missing cells, the two value types and the size checks. Each test makes its own
 * series, so none depends on another.
 */
#include "data/lattice_series.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

namespace varnock {
namespace {

TEST(LatticeSeries, ValuesOfOneTimeAreContiguousRowAfterRow) {
  LatticeSeries s(2, 3, 2);
  for (int t = 1; t <= 2; ++t)
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 3; ++c) s.set_value(t, r, c, 100 * t + 10 * r + c);
  const double* t2 = s.binary64_time(2);
  ASSERT_NE(t2, nullptr);
  // Time 2, row 2, column 1 is the fourth value of that time.
  EXPECT_EQ(t2[3], 221.0);
  // ((2 - 1) * 2 + 1) * 3 + 0 = 9: six values of time 1, then row 1 of time 2.
  EXPECT_EQ(s.index(2, 2, 1), 9u);
  EXPECT_EQ(s.value(1, 1, 3), 113.0);
  EXPECT_EQ(s.binary32_time(1), nullptr);
}

TEST(LatticeSeries, MissingCellsAreCountedAndCanBeFilledAgain) {
  LatticeSeries s(3, 3, 2);
  EXPECT_TRUE(s.all_present());
  EXPECT_EQ(s.present_time(1), nullptr);
  s.set_missing(2, 1, 2);
  s.set_missing(2, 1, 2);  // twice is once
  EXPECT_EQ(s.missing_count(), 1u);
  EXPECT_FALSE(s.present(2, 1, 2));
  EXPECT_TRUE(s.present(1, 1, 2));
  EXPECT_TRUE(std::isnan(s.value(2, 1, 2)));
  EXPECT_EQ(s.present_count(1), 9u);
  EXPECT_EQ(s.present_count(2), 8u);
  s.set_value(2, 1, 2, 5.0);
  EXPECT_TRUE(s.all_present());
}

TEST(LatticeSeries, Binary32KeepsTheRasterType) {
  LatticeSeries s(1, 2, 1, LatticeSeries::ValueType::BINARY32);
  s.set_value(1, 1, 2, 0.1);
  // 0.1 is not exact in binary32, so the value read back is the rounded one, widened.
  EXPECT_EQ(s.value(1, 1, 2), static_cast<double>(0.1f));
  EXPECT_EQ(s.binary64_time(1), nullptr);
  ASSERT_NE(s.binary32_time(1), nullptr);
}

TEST(LatticeSeries, SizesAreChecked) {
  EXPECT_THROW(LatticeSeries(0, 1, 1), std::invalid_argument);
  // 2^90 cells overflow a 64-bit size_t.
  EXPECT_THROW(LatticeSeries(1 << 30, 1 << 30, 1 << 30), std::length_error);
}

}  // namespace
}  // namespace varnock
