#include "neighbours/neighbours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "helpers/layer_test.h"
#include "neighbours/neighbour_state.h"

namespace varnock {
namespace {

using Cell = std::pair<int, int>;  // (row, column)

class CheckNeighbors : public testing::LayerTest<testing::NeighbourLayer> {
 protected:
  // A rows x columns lattice in both buffers, every cell `value`, the binary
  // weights and no barriers.
  void lattice(int rows, int columns, long double value = 0.0L) {
    p.ROWS = static_cast<std::int16_t>(rows);
    p.COLUMNS = static_cast<std::int16_t>(columns);
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c) {
        p.LATTICE1.LAT1(r, c) = value;
        p.LATTICE2.LAT2(r, c) = value;
      }
    }
    for (REAL& w : p.WEIGHT)
      w = 1.0L;
    for (REAL& b : p.BAR_STRENGTH)
      b = 1.0L;
    p.BARRIER = false;
  }

  // Every cell 100 * row + column, so that a sum of few cells names them.
  void numbered(int rows, int columns) {
    lattice(rows, columns);
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c)
        p.LATTICE1.LAT1(r, c) = 100 * r + c;
    }
  }

  std::pair<long double, int> call(int lag, int r, int c, bool one = true) {
    REAL sum = -1.0L;
    std::int16_t count = -1;
    // The table of a run whose spatial lag order reaches `lag`.
    p.MAX_SPACE_LAG = static_cast<std::int16_t>(std::max<int>(p.MAX_SPACE_LAG, lag));
    p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
    CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(lag), static_cast<std::int16_t>(r),
                    static_cast<std::int16_t>(c), one, sum, count);
    return {sum, count};
  }

  // The neighbours of (r, c) at `lag` as CHECK_NEIGHBORS sees them: each cell
  // in turn holds 1 and every other 0; a cell visited twice would sum to 2.
  std::map<Cell, long double> neighbour_set(int lag, int r, int c) {
    std::map<Cell, long double> found;
    for (int rr = 1; rr <= p.ROWS; ++rr) {
      for (int cc = 1; cc <= p.COLUMNS; ++cc) {
        p.LATTICE1.LAT1(rr, cc) = 1.0L;
        const long double sum = call(lag, r, c).first;
        if (sum != 0.0L) found[{rr, cc}] = sum;
        p.LATTICE1.LAT1(rr, cc) = 0.0L;
      }
    }
    return found;
  }
};

TEST_F(CheckNeighbors, LagZeroIsTheCentreUnweightedUnderEveryPattern) {
  numbered(5, 5);
  p.LATTICE2.LAT2(2, 4) = -7.5L;
  p.WEIGHT[0] = 0.25L;
  p.BARRIER = true;
  for (REAL& b : p.BAR_STRENGTH)
    b = 0.5L;
  for (MASK_TYPE mask : {ROOK, BISHOP, QUEEN, SQUARE, BESAG, X, Y}) {
    p.MASK = mask;
    EXPECT_EQ(call(0, 3, 2), std::make_pair(302.0L, 1)) << mask;
    EXPECT_EQ(call(0, 2, 4, false), std::make_pair(-7.5L, 1)) << mask;
  }
}

struct CountCase {
  MASK_TYPE mask;
  int rows, columns, lag, r, c;
  int count;
};

TEST_F(CheckNeighbors, CountsInsideTheLattice) {
  const CountCase cases[] = {
      {ROOK, 20, 20, 1, 1, 1, 2},      // corner: (2, 1) and (1, 2)
      {ROOK, 20, 20, 3, 10, 10, 4},    //
      {BISHOP, 20, 20, 1, 1, 1, 1},    // corner: (2, 2)
      {BISHOP, 20, 20, 2, 10, 10, 4},  //
      {QUEEN, 20, 20, 1, 1, 20, 3},    // corner: rook two, bishop one
      {QUEEN, 20, 20, 1, 10, 10, 8},   //
      {SQUARE, 20, 20, 2, 1, 1, 5},    // corner
      {SQUARE, 20, 20, 2, 10, 10, 16},
      {SQUARE, 20, 20, 3, 10, 10, 24},
      {X, 20, 20, 1, 5, 1, 1},  // left edge
      {X, 20, 20, 1, 5, 5, 2},
      {Y, 20, 20, 1, 20, 5, 1},  // bottom edge
      {BESAG, 20, 20, 1, 10, 10, 4},
      {BESAG, 20, 20, 2, 10, 10, 4},
      {BESAG, 20, 20, 3, 10, 10, 4},
      {BESAG, 20, 20, 4, 10, 10, 8},
      {BESAG, 20, 20, 5, 10, 10, 8},
      {BESAG, 20, 20, 6, 10, 10, 8},
      {BESAG, 20, 20, 7, 10, 10, 12},
      {BESAG, 20, 20, 8, 10, 10, 0},  // no Besag cells beyond lag 7
      {BESAG, 20, 20, 10, 10, 10, 0},
  };
  for (const CountCase& k : cases) {
    lattice(k.rows, k.columns, 1.0L);
    p.MASK = k.mask;
    const auto [sum, count] = call(k.lag, k.r, k.c);
    EXPECT_EQ(count, k.count) << k.mask << " lag " << k.lag << " at " << k.r << "," << k.c;
    EXPECT_EQ(sum, k.count) << k.mask << " lag " << k.lag;  // every value 1, weight 1
    EXPECT_EQ(neighbour_count(k.mask, k.rows, k.columns, k.lag, k.r, k.c), k.count);
  }
}

TEST_F(CheckNeighbors, CornerCellsAreTheOnesInside) {
  // Rook lag 1 at (1, 1): 201 + 102.
  numbered(20, 20);
  p.MASK = ROOK;
  EXPECT_EQ(call(1, 1, 1), std::make_pair(303.0L, 2));

  // Square lag 2 at (1, 1): (3, 1), (3, 2), (3, 3), (1, 3) and (2, 3).
  lattice(20, 20);
  p.MASK = SQUARE;
  const std::map<Cell, long double> expected = {
      {{3, 1}, 1}, {{3, 2}, 1}, {{3, 3}, 1}, {{1, 3}, 1}, {{2, 3}, 1}};
  EXPECT_EQ(neighbour_set(2, 1, 1), expected);
}

TEST_F(CheckNeighbors, LagsAsWideAsTheLatticeFindNothingAcrossOrDownRows) {
  lattice(4, 6, 3.0L);
  for (auto [mask, lag] : {std::pair{X, 6}, {X, 7}, {Y, 4}, {Y, 9}}) {
    p.MASK = mask;
    for (int r = 1; r <= 4; ++r) {
      for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(call(lag, r, c), std::make_pair(0.0L, 0)) << mask << " lag " << lag;
      }
    }
  }
}

TEST_F(CheckNeighbors, BarriersAttenuateByEveryColumnBoundaryCrossed) {
  // 5 x 5, every value 10, strengths 1, 0.5, 0.2, 1, 1. Rook lag 2 at (3, 3):
  // (5, 3) and (1, 3) share the column: 10 + 10; (3, 5) crosses boundaries 3
  // and 4: 0.2 * 1 * 10 = 2; (3, 1) crosses 1 and 2: 1 * 0.5 * 10 = 5. SUM 27.
  lattice(5, 5, 10.0L);
  p.BARRIER = true;
  const long double strengths[] = {1, 0.5L, 0.2L, 1, 1};
  for (int k = 1; k <= 5; ++k)
    p.BAR_STRENGTH[k] = strengths[k - 1];
  p.MASK = ROOK;
  const auto [sum, count] = call(2, 3, 3);
  EXPECT_NEAR(sum, 27.0L, 1e-9L);
  EXPECT_EQ(count, 4);

  // Only the boundaries between the two columns count: with strengths 0.9,
  // 0.5, 0.2, 0.7, 0.3, (3, 5) gives 0.2 * 0.7 * 10 = 1.4 and (3, 1) gives
  // 0.9 * 0.5 * 10 = 4.5; with the same column's 20, SUM 25.9.
  const long double uneven[] = {0.9L, 0.5L, 0.2L, 0.7L, 0.3L};
  for (int k = 1; k <= 5; ++k)
    p.BAR_STRENGTH[k] = uneven[k - 1];
  EXPECT_NEAR(call(2, 3, 3).first, 25.9L, 1e-9L);
  for (int k = 1; k <= 5; ++k)
    p.BAR_STRENGTH[k] = strengths[k - 1];

  // Down rows never leaves the centre's column, so no barrier applies.
  p.MASK = Y;
  EXPECT_EQ(call(2, 3, 3), std::make_pair(20.0L, 2));

  // With barriers off the same strengths are ignored.
  p.BARRIER = false;
  p.MASK = ROOK;
  EXPECT_EQ(call(2, 3, 3), std::make_pair(40.0L, 4));
}

TEST_F(CheckNeighbors, WeightOfTheLagScalesTheSumNotTheCount) {
  // Inverse lag distance: WEIGHT[2] = 0.5, so four neighbours of 10 sum to 20.
  lattice(7, 7, 10.0L);
  p.WEIGHT[2] = 0.5L;
  p.MASK = ROOK;
  EXPECT_EQ(call(2, 4, 4), std::make_pair(20.0L, 4));
  EXPECT_EQ(call(1, 4, 4), std::make_pair(40.0L, 4));  // lag 1 keeps its own weight
}

TEST_F(CheckNeighbors, OneChoosesTheLattice) {
  lattice(5, 5, 1.0L);
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 5; ++c)
      p.LATTICE2.LAT2(r, c) = 2.0L;
  }
  p.MASK = QUEEN;
  EXPECT_EQ(call(1, 3, 3, true), std::make_pair(8.0L, 8));
  EXPECT_EQ(call(1, 3, 3, false), std::make_pair(16.0L, 8));
}

TEST_F(CheckNeighbors, BesagCellSetsAreDistinctAndLagFourIsTheKnightsMoves) {
  lattice(20, 20);
  p.MASK = BESAG;
  std::map<Cell, int> owner;  // cell -> the lag that visits it
  for (int lag = 1; lag <= 7; ++lag) {
    const std::map<Cell, long double> cells = neighbour_set(lag, 10, 10);
    const int count = call(lag, 10, 10).second;
    EXPECT_EQ(static_cast<int>(cells.size()), count) << "lag " << lag;
    for (const auto& [cell, sum] : cells) {
      EXPECT_EQ(sum, 1.0L) << "lag " << lag << " visits a cell twice";
      const auto [it, fresh] = owner.emplace(cell, lag);
      EXPECT_TRUE(fresh) << "lag " << lag << " shares a cell with lag " << it->second;
    }
    if (lag == 6) {
      EXPECT_EQ(count, 8);
      for (const auto& [cell, sum] : cells) {
        EXPECT_NE(cell.first, 10);
        EXPECT_NE(cell.second, 10);
      }
    }
    if (lag == 7) {
      EXPECT_EQ(count, 12);
    }
    if (lag == 4) {
      const std::map<Cell, long double> knight = {{{12, 11}, 1}, {{12, 9}, 1}, {{11, 12}, 1},
                                                  {{9, 12}, 1},  {{8, 11}, 1}, {{8, 9}, 1},
                                                  {{9, 8}, 1},   {{11, 8}, 1}};
      EXPECT_EQ(cells, knight);
    }
  }
}

}  // namespace
}  // namespace varnock
