#include "neighbours/neighbour_table.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace varnock {
namespace {

NeighbourInputs inputs(MASK_TYPE mask, int rows, int columns, int max_lag) {
  NeighbourInputs in;
  in.mask = mask;
  in.rows = rows;
  in.columns = columns;
  in.weight.assign(static_cast<std::size_t>(max_lag) + 1, 1.0L);
  return in;
}

// The offsets of a lag do not depend on the lattice's size, and an interior
// cell of a large lattice has every one of them as a neighbour.
TEST(NeighbourTable, OffsetsAreThePatternsAtAnySize) {
  struct Case {
    MASK_TYPE mask;
    int lag;
    std::size_t offsets;  // candidates of the lag
    int max_dc;           // largest |dc| over lags 1 .. lag
  };
  const Case cases[] = {
      {ROOK, 3, 4, 3},   {BISHOP, 2, 4, 2}, {QUEEN, 5, 8, 5}, {SQUARE, 40, 320, 40},
      {X, 7, 2, 7},      {Y, 7, 2, 0},      {BESAG, 7, 12, 4},
      {BESAG, 9, 0, 4},  // no cells beyond the pattern's last lag
  };
  for (const Case& k : cases) {
    const NeighbourTable small(inputs(k.mask, 3, 4, k.lag));
    const NeighbourTable large(inputs(k.mask, 2000, 3000, k.lag));
    ASSERT_EQ(small.offsets(k.lag).size(), k.offsets) << k.mask << " lag " << k.lag;
    ASSERT_EQ(large.offsets(k.lag).size(), k.offsets);
    for (std::size_t i = 0; i < k.offsets; ++i) {
      EXPECT_EQ(small.offsets(k.lag)[i].row, large.offsets(k.lag)[i].row);
      EXPECT_EQ(small.offsets(k.lag)[i].col, large.offsets(k.lag)[i].col);
    }
    EXPECT_EQ(large.max_column_offset(), k.max_dc) << k.mask;
    EXPECT_EQ(large.count_neighbours(std::max(k.lag, 1), 1000, 1500),
              static_cast<int>(large.offsets(std::max(k.lag, 1)).size()));
    ASSERT_EQ(large.offsets(0).size(), 1u);
  }
}

// The square pattern's ring at lag L is every cell at distance L in the larger
// of rows and columns, each once.
TEST(NeighbourTable, SquareRingIsEveryCellAtItsDistanceOnce) {
  const NeighbourTable table(inputs(SQUARE, 50, 50, 6));
  for (int lag = 1; lag <= 6; ++lag) {
    std::set<std::pair<int, int>> seen;
    for (const Offset& o : table.offsets(lag)) {
      EXPECT_EQ(std::max(std::abs(o.row), std::abs(o.col)), lag);
      EXPECT_TRUE(seen.insert({o.row, o.col}).second) << o.row << "," << o.col;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(8 * lag));
  }
}

// Strengths 0.5 | 0.25 | 2 between columns 1-2, 2-3, 3-4: the product of every
// boundary crossed, either way round; 1 within a column or without barriers.
TEST(NeighbourTable, BarrierProductCrossesEveryBoundaryBetweenTheColumns) {
  NeighbourInputs in = inputs(X, 1, 4, 3);
  in.weight = {1.0L, 3.0L, 1.0L, 0.5L};
  in.barrier = true;
  in.bar_strength = {0.0L, 0.5L, 0.25L, 2.0L};
  const NeighbourTable table(in);
  EXPECT_EQ(table.barrier_product<double>(1, 4), 0.25);
  EXPECT_EQ(table.barrier_product<double>(4, 1), 0.25);
  EXPECT_EQ(table.barrier_product<double>(2, 3), 0.25);
  EXPECT_EQ(table.barrier_product<double>(3, 4), 2.0);
  EXPECT_EQ(table.barrier_product<double>(2, 2), 1.0);
  // The factor is the lag's weight times the product.
  EXPECT_EQ(table.factor(1, 1, 2), 1.5L);
  EXPECT_EQ(table.factor(3, 4, 1), 0.125L);

  in.barrier = false;
  const NeighbourTable open(in);
  EXPECT_EQ(open.barrier_product<double>(1, 4), 1.0);
  EXPECT_EQ(open.factor(3, 4, 1), 0.5L);
}

// The listed form of a lag: each cell's neighbours inside the lattice in
// visiting order with their factors; a corner of a rook lattice has two.
TEST(NeighbourTable, ListedFormIsTheOffsetsInsideTheLattice) {
  NeighbourInputs in = inputs(ROOK, 3, 4, 1);
  in.weight = {1.0L, 2.0L};
  in.barrier = true;
  in.bar_strength = {0.0L, 0.5L, 1.0L, 1.0L};
  NeighbourTable table(in);
  table.list(1);
  const auto corner = table.neighbours(1, table.cell_index(1, 1));
  ASSERT_EQ(corner.size(), 2u);
  // Visiting order (+1, 0), (-1, 0), (0, +1), (0, -1): below, then right.
  EXPECT_EQ(corner[0].row, 2);
  EXPECT_EQ(corner[0].col, 1);
  EXPECT_EQ(corner[0].factor, 2.0L);
  EXPECT_EQ(corner[1].row, 1);
  EXPECT_EQ(corner[1].col, 2);
  EXPECT_EQ(corner[1].factor, 1.0L);  // across the 0.5 barrier
  EXPECT_EQ(table.count(1, table.cell_index(2, 2)), 4);
  EXPECT_EQ(table.lag_visits(1), 2u * (3 * 3 + 4 * 2));  // the adjacent pairs, both ways
  table.list(0);
  EXPECT_EQ(table.count(0, 5), 1);
}

// A missing cell is neither a centre nor a neighbour.
TEST(NeighbourTable, MissingCellIsNeitherCentreNorNeighbour) {
  NeighbourInputs in = inputs(QUEEN, 3, 3, 1);
  in.present.assign(9, 1);
  in.present[4] = 0;  // (2, 2)
  NeighbourTable table(in);
  table.list(1);
  EXPECT_EQ(table.count(1, table.cell_index(2, 2)), 0);
  EXPECT_EQ(table.count(1, table.cell_index(1, 1)), 2);  // (2, 1), (1, 2)
  EXPECT_EQ(table.count(1, table.cell_index(1, 2)), 4);
  EXPECT_EQ(table.count_neighbours(1, 1, 2), 4);
  EXPECT_FALSE(table.is_neighbour(2, 2));
  EXPECT_FALSE(table.is_neighbour(0, 1));
}

}  // namespace
}  // namespace varnock
