#include "run/batch_plan.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// A 6 x 5 x 4 run, spatial lag 2, temporal lag 1, one thread: 120 values,
// blocks of 2 rows (as many rows as the halo; 10 cells, their window all 6
// rows, 30 cells), so the block in flight is
// 8 * ((K + 1) * (L + 1) * 10 + (3 * (L + 1) + 4) * 30)
// = 8 * (2 * 3 * 10 + 13 * 30) = 3600 bytes.
TEST(BatchPlan, Binary64RunMemoryCountsTheValueTypeAndEveryCopy) {
  struct Case {
    const char* name;
    int value_bytes, transform, t_flag, s_flag;
    double expected;
  };
  const Case cases[] = {
      {"binary64 input alone", 8, 0, 0, 0, 120 * 8 + 3600},
      {"binary32 input alone", 4, 0, 0, 0, 120 * 4 + 3600},
      // A transformed and a differenced binary64 copy beside the input.
      {"binary64, transformed and differenced", 8, 2, 1, 0, 120 * (8 + 8 + 8) + 3600},
      {"binary32, spatially differenced", 4, 0, 0, 1, 120 * (4 + 8) + 3600},
      {"binary32, transformed", 4, 3, 0, 0, 120 * (4 + 8) + 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterSet p;
    p.ROWS = 6;
    p.COLUMNS = 5;
    p.MAX_TIME = 4;
    p.MAX_SPACE_LAG = 2;
    p.MAX_TEMP_LAG = 1;
    p.TRANSFORM_CODE = static_cast<std::int16_t>(c.transform);
    p.T_FLAG = static_cast<std::uint8_t>(c.t_flag);
    p.S_FLAG = static_cast<std::uint8_t>(c.s_flag);
    EXPECT_EQ(binary64_run_bytes(p, c.value_bytes, 0, 0, 1), c.expected);
  }
}

}  // namespace
}  // namespace varnock
