#include "neighbours/neighbour_sums.h"

#include <gtest/gtest.h>

#include "data/lattice_series.h"
#include "neighbours/neighbours.h"

#include <cstdint>
#include <cstring>
#include <random>

#include "helpers/layer_test.h"
#include "neighbours/neighbour_state.h"

namespace varnock {
namespace {

std::uint64_t bits(const REAL& x) {
  std::uint64_t b;
  static_assert(sizeof x == sizeof b);
  std::memcpy(&b, &x, sizeof b);
  return b;
}

class NeighbourSumsTest : public testing::LayerTest<testing::NeighbourLayer> {
 protected:
  void set_lattice(int rows, int columns, MASK_TYPE mask, int times, int max_lag) {
    p.ROWS = static_cast<std::int16_t>(rows);
    p.COLUMNS = static_cast<std::int16_t>(columns);
    p.MASK = mask;
    p.TIME = static_cast<std::int16_t>(times);
    p.MAX_SPACE_LAG = static_cast<std::int16_t>(max_lag);
  }
};

// The sums the analyses read are CHECK_NEIGHBORS's, bit for bit, under every
// pattern, with and without barriers, on lattices from 1 x 1 to 20 x 20, at
// every lag of the edition. Values, weights and strengths carry full
// significands, so every product and every step of the running sum rounds (in
// the compact edition to the 6-byte real at each neighbour).
TEST_F(NeighbourSumsTest, AreTheSumsOfCheckNeighborsBitForBit) {
  struct Size {
    int rows, columns;
  };
  const Size sizes[] = {{20, 20}, {7, 3}, {1, 1}, {2, 13}, {11, 1}};
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> value(-900.0, 900.0), factor(0.05, 1.6);
  for (MASK_TYPE mask : {ROOK, BISHOP, QUEEN, SQUARE, BESAG, X, Y}) {
    for (bool barrier : {false, true}) {
      for (const Size& size : sizes) {
        SCOPED_TRACE(::testing::Message() << "pattern " << mask << (barrier ? " barriers " : " ")
                                          << size.rows << " x " << size.columns);
        set_lattice(size.rows, size.columns, mask, 2, edition::SPACE_LAG_LIMIT);
        p.BARRIER = barrier;
        for (REAL& w : p.WEIGHT)
          w = factor(rng);
        for (REAL& b : p.BAR_STRENGTH)
          b = factor(rng);
        for (int r = 1; r <= size.rows; ++r) {
          for (int c = 1; c <= size.columns; ++c)
            p.LATTICE1.LAT1(r, c) = value(rng);
        }
        // Time 2 of the series holds LATTICE1's values.
        LatticeSeries series(size.rows, size.columns, 2);
        for (int r = 1; r <= size.rows; ++r) {
          for (int c = 1; c <= size.columns; ++c)
            series.set_value(2, r, c, static_cast<long double>(p.LATTICE1.LAT1(r, c)));
        }
        p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
        start_neighbour_sums(p, p);
        for (int lag = 0; lag <= edition::SPACE_LAG_LIMIT; ++lag)
          form_neighbour_sums(p, p.TALLY, 2, lag, series);

        const NeighbourSums& sums = p.NEIGHBOUR_SUMS;
        for (int lag = 0; lag <= edition::SPACE_LAG_LIMIT; ++lag) {
          for (std::int16_t r = 1; r <= size.rows; ++r) {
            for (std::int16_t c = 1; c <= size.columns; ++c) {
              REAL SUM;
              std::int16_t COUNT;
              CHECK_NEIGHBORS(p.NEIGHBOUR_TABLE, p, static_cast<std::int16_t>(lag), r, c, true, SUM, COUNT);
              const int cell = (r - 1) * size.columns + c - 1;
              const REAL cached = sums.sums(2, cell)[lag];
              ASSERT_EQ(sums.count(lag, cell), COUNT) << "lag " << lag << " at " << r << "," << c;
              ASSERT_EQ(bits(cached), bits(SUM))
                  << "lag " << lag << " at " << r << "," << c << ": "
                  << static_cast<long double>(cached) << " != " << static_cast<long double>(SUM);
            }
          }
        }
      }
    }
  }
}

// Rook lag 1 on 3 x 3: the four corners have 2 neighbours, the four edge cells
// 3, the centre 4, 24 in all. Listing the lag looks each up once (24), forming
// a time reads each once (24); a time formed again costs nothing, another time
// reuses the lists.
TEST_F(NeighbourSumsTest, EachIsFormedOnceAndTheListsOncePerAnalysis) {
  set_lattice(3, 3, ROOK, 2, 1);
  p.BARRIER = false;
  p.WEIGHT[1] = 1.0L;
  // Time 1 is 10 r + c, time 2 all ones; `ones` is all ones at both times.
  LatticeSeries series(3, 3, 2), ones(3, 3, 2);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      series.set_value(1, r, c, 10 * r + c);
      series.set_value(2, r, c, 1.0);
      ones.set_value(1, r, c, 1.0);
      ones.set_value(2, r, c, 1.0);
    }
  }
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  start_neighbour_sums(p, p);
  const std::uint64_t before = p.TALLY.neighbour_visits;
  form_neighbour_sums(p, p.TALLY, 1, 1, series);
  EXPECT_EQ(p.TALLY.neighbour_visits - before, 48u);
  form_neighbour_sums(p, p.TALLY, 1, 1, ones);  // formed: the lattice is not read
  EXPECT_EQ(p.TALLY.neighbour_visits - before, 48u);
  form_neighbour_sums(p, p.TALLY, 2, 1, series);
  EXPECT_EQ(p.TALLY.neighbour_visits - before, 72u);

  const NeighbourSums& sums = p.NEIGHBOUR_SUMS;
  EXPECT_TRUE(sums.formed(1, 1) && sums.formed(2, 1));
  EXPECT_FALSE(sums.formed(1, 0));
  // The centre (2, 2), cell 4: 32 + 12 + 23 + 21 at time 1, four ones at time 2.
  EXPECT_EQ(sums.sums(1, 4)[1], 88.0L);
  EXPECT_EQ(sums.sums(2, 4)[1], 4.0L);
  EXPECT_EQ(sums.count(1, 0), 2);  // a corner
  EXPECT_EQ(sums.count(1, 1), 3);  // an edge cell

  // A new analysis forgets them.
  p.NEIGHBOUR_TABLE = build_neighbour_table(p, p);
  start_neighbour_sums(p, p);
  EXPECT_FALSE(p.NEIGHBOUR_SUMS.formed(1, 1));
}

}  // namespace
}  // namespace varnock
