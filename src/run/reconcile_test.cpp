#include "run/reconcile.h"

#include <gtest/gtest.h>

#include "helpers/scripted_console.h"

namespace varnock {
namespace {

using testing::ProgramTest;

constexpr const char* TEMP_TOO_LARGE = "NOTE: max temp lag too large --- value was reset\n";
constexpr const char* TEMP_LIMIT = "NOTE: Max temp lag exceeds program limit: value set to 5\n";

struct TemporalCase {
  int times, order, t_flag;
  int expected;
  std::string notes;  // exactly what OUT shows, in order
};

class ReconcileTest : public ProgramTest {
 protected:
  struct SpatialCase {
    int rows, columns, chprox, order;
    int expected;
    std::string notes;  // exactly what OUT shows, in order
  };

  void check_spatial(const std::vector<SpatialCase>& cases) {
    for (const SpatialCase& c : cases) {
      console.clear_output();
      p.ROWS = static_cast<std::int16_t>(c.rows);
      p.COLUMNS = static_cast<std::int16_t>(c.columns);
      p.CHPROX = static_cast<std::int16_t>(c.chprox);
      p.MAX_SPACE_LAG = static_cast<std::int16_t>(c.order);
      derive();
      reconcile_spatial_lag(p);
      EXPECT_EQ(p.MAX_SPACE_LAG, c.expected) << c.rows << "x" << c.columns << " code " << c.chprox;
      EXPECT_EQ(console.output(), c.notes) << c.rows << "x" << c.columns << " code " << c.chprox;
    }
  }
};

TEST_F(ReconcileTest, TemporalLagOrder) {
  const TemporalCase cases[] = {
      {9, 9, 0, 3, TEMP_TOO_LARGE},                              // (9 - 1) div 2 - 1
      {9, 8, 0, 5, TEMP_LIMIT},                                  // below 9 but above 5
      {2, 2, 0, -1, TEMP_TOO_LARGE},                             // (2 - 1) div 2 - 1
      {20, 25, 0, 5, std::string(TEMP_TOO_LARGE) + TEMP_LIMIT},  // 8, then 5
      {9, 5, 0, 5, ""},
      {9, -2, 0, -2, ""},  // negative passes
      // With temporal differencing the analyses see 8 times: order 8 is reset
      // from 8 times, (8 - 1) div 2 - 1 = 2.
      {9, 8, 1, 2, TEMP_TOO_LARGE},
      {9, 7, 1, 5, TEMP_LIMIT},
  };
  for (const TemporalCase& c : cases) {
    console.clear_output();
    p.MAX_TIME = static_cast<std::int16_t>(c.times);
    p.MAX_TEMP_LAG = static_cast<std::int16_t>(c.order);
    p.T_FLAG = static_cast<std::uint8_t>(c.t_flag);
    reconcile_temporal_lag(p);
    EXPECT_EQ(p.MAX_TEMP_LAG, c.expected) << c.times << " times, order " << c.order;
    EXPECT_EQ(console.output(), c.notes) << c.times << " times, order " << c.order;
  }
  EXPECT_EQ(results(), "") << "notes go to OUT only";
}

constexpr const char* SPACE_TOO_BIG = "NOTE: max space lag too big --- value was reset\n";
constexpr const char* SPACE_LIMIT = "NOTE: max space lag exceeded program limit: value reset\n";
constexpr const char* PATTERN_TOO_BIG =
    "NOTE: max space lag too big for this pattern --- value was reset\n";
constexpr const char* BESAG_TOO_BIG = "NOTE: Max space lag too big --- value reset\n";
constexpr const char* BESAG_LIMIT = "NOTE: Max space lag exceeds program limit --- value reset\n";

TEST_F(ReconcileTest, SpatialLagOrderSameInBothEditions) {
  const std::vector<SpatialCase> cases = {
      {15, 5, 1, 10, 7, SPACE_TOO_BIG},  // 15 div 2
      {15, 5, 1, 7, 7, ""},
      {15, 5, 1, 0, 0, ""},
      // Across rows on 5 columns reaches lag 4 at most; 7 passes the size check.
      {15, 5, 5, 7, 4, PATTERN_TOO_BIG},
      // Bishop on 15 x 5: lag 5 and beyond leave every cell without a neighbour.
      {15, 5, 2, 6, 4, PATTERN_TOO_BIG},
      {15, 5, 6, 7, 7, ""},            // down rows on 15 rows reaches lag 14
      {10, 4, 7, 10, 7, BESAG_LIMIT},  // Besag held at 7
      {12, 12, 7, 12, 7, BESAG_LIMIT},
      {4, 4, 7, 3, 2, BESAG_TOO_BIG},
      {5, 5, 7, 5, 4, BESAG_TOO_BIG},
  };
  check_spatial(cases);
}

// The editions' Besag tables differ from size 6 up, and their limits differ.
TEST_F(ReconcileTest, SpatialLagOrderByEdition) {
  std::vector<SpatialCase> cases;
  if constexpr (edition::SPACE_LAG_LIMIT == 10) {
    // 20 div 2 is the limit itself, so only the size check can fire here.
    cases = {{20, 20, 1, 12, 10, SPACE_TOO_BIG},
             {6, 6, 7, 6, 5, BESAG_TOO_BIG},
             {7, 7, 7, 7, 6, BESAG_TOO_BIG},
             {8, 8, 7, 8, 7, BESAG_TOO_BIG},
             {9, 9, 7, 8, 7, BESAG_LIMIT}};
  } else {
    cases = {{20, 20, 1, 9, 7, SPACE_LIMIT},
             {6, 6, 7, 6, 6, ""},
             {6, 6, 7, 7, 7, ""},
             {6, 6, 7, 8, 7, BESAG_LIMIT}};
  }
  check_spatial(cases);
}

TEST_F(ReconcileTest, PatternCodesMapToMasks) {
  const MASK_TYPE expected[] = {ROOK, BISHOP, QUEEN, SQUARE, X, Y, BESAG};
  for (int code = 1; code <= 7; ++code) {
    p.CHPROX = static_cast<std::int16_t>(code);
    map_proximity_pattern(p);
    EXPECT_EQ(p.MASK, expected[code - 1]) << code;
  }
}

TEST_F(ReconcileTest, InvalidPatternCodeIsFatal) {
  for (int code : {0, 8}) {
    EXPECT_EXIT(
        {
          p.CHPROX = static_cast<std::int16_t>(code);
          map_proximity_pattern(p);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(ReconcileTest, BesagOnTwoByTwoIsFatal) {
  p.ROWS = 2;
  p.COLUMNS = 2;
  p.CHPROX = 7;
  derive();
  EXPECT_EXIT(reconcile_spatial_lag(p), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace varnock
