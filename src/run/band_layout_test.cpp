#include "run/band_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace varnock {
namespace {

// 37 rows in blocks of 8 are 5 blocks (8, 8, 8, 8, 5); three ranks take 2, 2
// and 1 of them; a halo of 3 reaches into the neighbouring bands and stops at
// the lattice's edges.
TEST(BandLayout, ThirtySevenRowsOverThreeRanks) {
  const BandLayout layout(37, 8, 3, 3);
  EXPECT_EQ(layout.blocks(), 5);
  EXPECT_EQ(layout.block(4).first, 32);
  EXPECT_EQ(layout.block(4).end, 37);
  const int rows[3][2] = {{0, 16}, {16, 32}, {32, 37}};
  const int windows[3][2] = {{0, 19}, {13, 35}, {29, 37}};
  for (int rank = 0; rank < 3; ++rank) {
    EXPECT_EQ(layout.rows_of(rank).first, rows[rank][0]) << rank;
    EXPECT_EQ(layout.rows_of(rank).end, rows[rank][1]) << rank;
    EXPECT_EQ(layout.window_of(rank).first, windows[rank][0]) << rank;
    EXPECT_EQ(layout.window_of(rank).end, windows[rank][1]) << rank;
  }
  EXPECT_EQ(layout.rank_of_block(0), 0);
  EXPECT_EQ(layout.rank_of_block(3), 1);
  EXPECT_EQ(layout.rank_of_block(4), 2);
}

// For any sizes: the ranks' blocks follow one another in rank order and cover
// every block once, their shares differ by at most one block, the bands cover
// every row once, and each window is its band with the halo, cut at the edges.
TEST(BandLayout, BandsCoverTheLatticeOnceInBlockOrder) {
  struct Case {
    int rows, block_rows, halo, ranks;
  };
  const Case cases[] = {{1, 1, 0, 1},    {1, 64, 10, 4}, {23, 4, 2, 2},     {200, 16, 10, 3},
                        {300, 32, 5, 8}, {7, 2, 12, 64}, {4000, 64, 10, 7}, {65, 64, 1, 2}};
  for (const Case& c : cases) {
    const BandLayout layout(c.rows, c.block_rows, c.halo, c.ranks);
    SCOPED_TRACE(::testing::Message()
                 << c.rows << " rows, blocks of " << c.block_rows << ", " << c.ranks << " ranks");
    int next_block = 0, next_row = 0, least = layout.blocks(), most = 0;
    for (int rank = 0; rank < c.ranks; ++rank) {
      const RowRange b = layout.blocks_of(rank);
      EXPECT_EQ(b.first, next_block);
      next_block = b.end;
      least = std::min(least, b.count());
      most = std::max(most, b.count());
      for (int k = b.first; k < b.end; ++k)
        EXPECT_EQ(layout.rank_of_block(k), rank);
      const RowRange r = layout.rows_of(rank);
      const RowRange w = layout.window_of(rank);
      if (b.empty()) {
        EXPECT_TRUE(r.empty());
        EXPECT_TRUE(w.empty());
        continue;
      }
      EXPECT_EQ(r.first, next_row);
      next_row = r.end;
      EXPECT_EQ(w.first, std::max(0, r.first - c.halo));
      EXPECT_EQ(w.end, std::min(c.rows, r.end + c.halo));
    }
    EXPECT_EQ(next_block, layout.blocks());
    EXPECT_EQ(next_row, c.rows);
    EXPECT_LE(most - least, 1);
  }
}

// The halo is the farthest row any neighbour of the pattern reaches up to the
// lag order: the lag itself for the patterns that step along columns, none for
// the pattern that keeps to a row, the Besag sets' own rows.
TEST(BandLayout, HaloIsThePatternsRowReach) {
  struct Case {
    MASK_TYPE mask;
    int max_lag, reach;
  };
  const Case cases[] = {{ROOK, 0, 0},   {ROOK, 3, 3},  {BISHOP, 5, 5}, {QUEEN, 10, 10},
                        {SQUARE, 7, 7}, {X, 6, 0},     {Y, 4, 4},      {BESAG, 1, 1},
                        {BESAG, 3, 2},  {BESAG, 5, 3}, {BESAG, 7, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(row_reach(c.mask, c.max_lag), c.reach) << c.mask << " at lag " << c.max_lag;
  }
}

}  // namespace
}  // namespace varnock
