#include "run/reconcile.h"

#include "neighbours/neighbours.h"
#include "base/messages.h"
#include "run/program.h"

namespace varnock {
namespace {

void note(Program& p, const char* text) {
  p.MESSAGE = text;
  ERROR_MESSAGE(p, p.MESSAGE, false);
}

}  // namespace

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
  switch (p.CHPROX) {
    case 1:
      p.MASK = ROOK;
      break;
    case 2:
      p.MASK = BISHOP;
      break;
    case 3:
      p.MASK = QUEEN;
      break;
    case 4:
      p.MASK = SQUARE;
      break;
    case 5:
      p.MASK = X;
      break;
    case 6:
      p.MASK = Y;
      break;
    case 7:
      p.MASK = BESAG;
      break;
    default:
      p.MESSAGE = "Value for proximity pattern is not a valid option.";
      ERROR_MESSAGE(p, p.MESSAGE, true);
  }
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
