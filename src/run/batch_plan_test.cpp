#include "run/batch_plan.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// A 6 x 5 x 4 run, spatial lag 2, temporal lag 1, one thread: 120 values,
// one block of all 6 rows (30 cells, its window the same 30 cells), so the
// blocks in flight are 8 * ((K + 1) * (L + 1) * 30 + (3 * (L + 1) + 4) * 30)
// = 8 * (2 * 3 * 30 + 13 * 30) = 4560 bytes.
TEST(BatchPlan, Binary64RunMemoryCountsTheValueTypeAndEveryCopy) {
  struct Case {
    const char* name;
    int value_bytes, transform, t_flag, s_flag;
    double expected;
  };
  const Case cases[] = {
      {"binary64 input alone", 8, 0, 0, 0, 120 * 8 + 4560},
      {"binary32 input alone", 4, 0, 0, 0, 120 * 4 + 4560},
      // A transformed and a differenced binary64 copy beside the input.
      {"binary64, transformed and differenced", 8, 2, 1, 0, 120 * (8 + 8 + 8) + 4560},
      {"binary32, spatially differenced", 4, 0, 0, 1, 120 * (4 + 8) + 4560},
      {"binary32, transformed", 4, 3, 0, 0, 120 * (4 + 8) + 4560},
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
