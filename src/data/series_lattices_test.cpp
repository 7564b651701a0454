#include "data/series_lattices.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// A time of the series goes into the lattice's own cells and nowhere else: the
// margin and the cells beyond the lattice keep what a larger earlier lattice
// left there, as they do in the records written from the buffer.
TEST(SeriesLattices, LoadFillsTheLatticesCellsAndLeavesTheRestAlone) {
  LatticeSeries series(2, 3, 2);
  for (int t = 1; t <= 2; ++t) {
    for (int r = 1; r <= 2; ++r) {
      for (int c = 1; c <= 3; ++c)
        series.set_value(t, r, c, 100.0 * t + 10.0 * r + c);
    }
  }
  SPACE lattice{};
  for (int r = 1; r <= RMAX; ++r) {
    for (int c = COL_FIRST; c <= COL_LAST; ++c)
      lattice(r, c) = -1.0L;
  }
  load_lattice(series, 2, lattice);
  for (int r = 1; r <= RMAX; ++r) {
    for (int c = COL_FIRST; c <= COL_LAST; ++c) {
      const long double expected = r <= 2 && c >= 1 && c <= 3 ? 200.0L + 10 * r + c : -1.0L;
      EXPECT_EQ(static_cast<long double>(lattice(r, c)), expected) << r << "," << c;
    }
  }

  // And back: store_lattice takes the same cells only.
  LatticeSeries copy(2, 3, 2);
  store_lattice(lattice, 1, copy);
  for (int r = 1; r <= 2; ++r) {
    for (int c = 1; c <= 3; ++c) {
      EXPECT_EQ(copy.value(1, r, c), 200.0 + 10 * r + c);
      EXPECT_EQ(copy.value(2, r, c), 0.0);
    }
  }
  // The analysed lattices: time after time, row after row.
  const std::vector<double> all = analysed_lattices(series);
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[0], 111.0);
  EXPECT_EQ(all[5], 123.0);
  EXPECT_EQ(all[6], 211.0);
  EXPECT_EQ(all[11], 223.0);
}

TEST(SeriesLattices, ARunThatReadsNothingHasAnEmptySeries) {
  EXPECT_EQ(classic_series(0, 5, 3).size(), 0u);
  EXPECT_EQ(classic_series(4, 5, 0).size(), 0u);
  EXPECT_EQ(classic_series(4, 5, 3).size(), 60u);
}

}  // namespace
}  // namespace varnock
