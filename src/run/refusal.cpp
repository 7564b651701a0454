#include "run/refusal.h"

#include "base/parameters.h"
#include "neighbours/neighbours.h"
#include "neighbours/proximity_patterns.h"

namespace varnock {

Refusal refusal_of(const ParameterSet& p) {
  if (p.ROWS < 1 || p.ROWS > RMAX) return Refusal::ROWS;
  if (p.COLUMNS < 1 || p.COLUMNS > CMAX) return Refusal::COLUMNS;
  if (p.MAX_TIME < 1 || p.MAX_TIME > TMAX) return Refusal::TIMES;
  if (p.MAX_SPACE_LAG < 0) return Refusal::SPATIAL_LAG;
  return differencing_refusal(p);
}

Refusal differencing_refusal(const ParameterSet& p) {
  if (p.T_FLAG != 0 && p.MAX_TIME < 2) return Refusal::TEMPORAL_DIFFERENCING;
  const ProximityPattern* pattern = pattern_by_code(p.CHPROX);
  if (p.S_FLAG != 0 && pattern != nullptr &&
      !every_cell_has_neighbour(pattern->mask, p.ROWS, p.COLUMNS, 1)) {
    return Refusal::SPATIAL_DIFFERENCING;
  }
  return Refusal::NONE;
}

const char* refusal_line(Refusal refusal) {
  switch (refusal) {
    case Refusal::NONE:
      return "";
    case Refusal::ROWS:
      return "Number of rows must be between 1 and 20.";
    case Refusal::COLUMNS:
      return "Number of columns must be between 1 and 20.";
    case Refusal::TIMES:
      return "Number of times must be between 1 and 20.";
    case Refusal::SPATIAL_LAG:
      return "Spatial lag order must be 0 or more.";
    case Refusal::TEMPORAL_DIFFERENCING:
      return "Temporal differencing needs at least 2 sample times.";
    case Refusal::SPATIAL_DIFFERENCING:
      return "Spatial differencing needs a lag-1 neighbour for every cell of the lattice.";
  }
  return "";
}

}  // namespace varnock
