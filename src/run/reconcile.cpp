#include "run/reconcile.h"

#include "neighbours/neighbours.h"
#include "neighbours/proximity_patterns.h"
#include "base/messages.h"
#include "run/program.h"

namespace varnock {
namespace {

void note(Program& p, const char* text) {
  p.MESSAGE = text;
  ERROR_MESSAGE(p, p.MESSAGE, false);
}

}  // namespace

void derive_run_values(Program& p) {
  p.CELLS = static_cast<std::int16_t>(p.ROWS * p.COLUMNS);
  p.TIME = p.MAX_TIME;
  p.BARRIER = p.B_FLAG != 0;
  p.TEMP_DIFF = p.T_FLAG != 0;
  p.SPACE_DIFF = p.S_FLAG != 0;
  reconcile_temporal_lag(p);
  map_proximity_pattern(p);
  p.SIZE = p.ROWS > p.COLUMNS ? p.ROWS : p.COLUMNS;
}

void reconcile_temporal_lag(Program& p) {
  // With temporal differencing the analyses see one time less.
  const int times = p.T_FLAG != 0 ? p.MAX_TIME - 1 : p.MAX_TIME;
  if (p.MAX_TEMP_LAG >= times) {
    note(p, "NOTE: max temp lag too large --- value was reset");
    p.MAX_TEMP_LAG = static_cast<std::int16_t>((times - 1) / 2 - 1);
  }
  if (p.MAX_TEMP_LAG > 5) {
    note(p, "NOTE: Max temp lag exceeds program limit: value set to 5");
    p.MAX_TEMP_LAG = 5;
  }
}

void map_proximity_pattern(Program& p) {
  const ProximityPattern* pattern = pattern_by_code(p.CHPROX);
  if (pattern == nullptr) {
    p.MESSAGE = "Value for proximity pattern is not a valid option.";
    ERROR_MESSAGE(p, p.MESSAGE, true);
  }
  p.MASK = pattern->mask;
}

void reconcile_spatial_lag(Program& p) {
  if (p.MASK != BESAG) {
    if (p.SIZE / 2 < p.MAX_SPACE_LAG) {
      note(p, "NOTE: max space lag too big --- value was reset");
      p.MAX_SPACE_LAG = static_cast<std::int16_t>(p.SIZE / 2);
    }
    if (p.MAX_SPACE_LAG > edition::SPACE_LAG_LIMIT) {
      note(p, "NOTE: max space lag exceeded program limit: value reset");
      p.MAX_SPACE_LAG = edition::SPACE_LAG_LIMIT;
    }
  } else {
    if (p.SIZE <= 2) {
      p.MESSAGE = "Dimensions are too small to run analysis.";
      ERROR_MESSAGE(p, p.MESSAGE, true);
    }
    const edition::BesagLimit limit = edition::besag_limit(p.SIZE);
    if (p.MAX_SPACE_LAG > limit.allowed) {
      note(p, limit.note);
      p.MAX_SPACE_LAG = static_cast<std::int16_t>(limit.allowed);
    }
  }
  // Every lag up to the order must reach some cell's neighbour inside the
  // lattice, or its sums of squares would be 0 and the analyses divide 0 by 0.
  int order = 0;
  while (order < p.MAX_SPACE_LAG && lag_has_neighbour(p.MASK, p.ROWS, p.COLUMNS, order + 1)) {
    ++order;
  }
  if (order < p.MAX_SPACE_LAG) {
    note(p, "NOTE: max space lag too big for this pattern --- value was reset");
    p.MAX_SPACE_LAG = static_cast<std::int16_t>(order);
  }
}

}  // namespace varnock
