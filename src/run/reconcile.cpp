#include "run/reconcile.h"

#include <string>
#include <utility>

#include "neighbours/neighbours.h"
#include "neighbours/proximity_patterns.h"
#include "base/messages.h"
#include "base/program_base.h"

namespace varnock {
namespace {

// The note of a lowered value. The screen and the results show the dialogue's
// text; its copy (a batch run's standard error) also says the value used,
// unless the text already does.
void note(ProgramBase& p, const char* text, int value) {
  p.MESSAGE = text;
  const auto copy = std::exchange(p.message_copy, nullptr);
  ERROR_MESSAGE(p, p.MESSAGE, false);
  p.message_copy = copy;
  if (!copy) return;
  std::string line = text;
  const std::string number = std::to_string(value);
  if (line.size() < number.size() ||
      line.compare(line.size() - number.size(), number.size(), number) != 0) {
    line += " to " + number;
  }
  copy(line, false);
}

}  // namespace

void derive_run_values(ProgramBase& p) {
  p.CELLS = static_cast<std::int16_t>(p.ROWS * p.COLUMNS);
  p.TIME = p.MAX_TIME;
  p.BARRIER = p.B_FLAG != 0;
  p.TEMP_DIFF = p.T_FLAG != 0;
  p.SPACE_DIFF = p.S_FLAG != 0;
  reconcile_temporal_lag(p);
  map_proximity_pattern(p);
  p.SIZE = p.ROWS > p.COLUMNS ? p.ROWS : p.COLUMNS;
}

void reconcile_temporal_lag(ProgramBase& p) {
  // With temporal differencing the analyses see one time less.
  const int times = p.T_FLAG != 0 ? p.MAX_TIME - 1 : p.MAX_TIME;
  if (p.MAX_TEMP_LAG >= times) {
    const int lowered = (times - 1) / 2 - 1;
    note(p, "NOTE: max temp lag too large --- value was reset", lowered);
    p.MAX_TEMP_LAG = static_cast<std::int16_t>(lowered);
  }
  if (p.MAX_TEMP_LAG > 5) {
    note(p, "NOTE: Max temp lag exceeds program limit: value set to 5", 5);
    p.MAX_TEMP_LAG = 5;
  }
}

void map_proximity_pattern(ProgramBase& p) {
  const ProximityPattern* pattern = pattern_by_code(p.CHPROX);
  if (pattern == nullptr) {
    p.MESSAGE = "Value for proximity pattern is not a valid option.";
    ERROR_MESSAGE(p, p.MESSAGE, FATAL);
  }
  p.MASK = pattern->mask;
}

void reconcile_spatial_lag(ProgramBase& p) {
  if (p.MASK != BESAG) {
    if (p.SIZE / 2 < p.MAX_SPACE_LAG) {
      const int lowered = p.SIZE / 2;
      note(p, "NOTE: max space lag too big --- value was reset", lowered);
      p.MAX_SPACE_LAG = static_cast<std::int16_t>(lowered);
    }
    if (p.MAX_SPACE_LAG > edition::SPACE_LAG_LIMIT) {
      note(p, "NOTE: max space lag exceeded program limit: value reset", edition::SPACE_LAG_LIMIT);
      p.MAX_SPACE_LAG = edition::SPACE_LAG_LIMIT;
    }
  } else {
    if (p.SIZE <= 2) {
      p.MESSAGE = "Dimensions are too small to run analysis.";
      ERROR_MESSAGE(p, p.MESSAGE, FATAL);
    }
    const edition::BesagLimit limit = edition::besag_limit(p.SIZE);
    if (p.MAX_SPACE_LAG > limit.allowed) {
      note(p, limit.note, limit.allowed);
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
    note(p, "NOTE: max space lag too big for this pattern --- value was reset", order);
    p.MAX_SPACE_LAG = static_cast<std::int16_t>(order);
  }
}

}  // namespace varnock
