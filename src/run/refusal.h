// The parameter sets a run is not made with: values outside the lattice
// storage, and differencing that the lattice or the series cannot support.
// The dialogue names the reason and lists the parameters again; a batch run
// names the option and stops.
#pragma once

namespace varnock {

struct ParameterSet;

enum class Refusal {
  NONE,
  ROWS,                   // rows outside 1..RMAX
  COLUMNS,                // columns outside 1..CMAX
  TIMES,                  // times outside 1..TMAX
  SPATIAL_LAG,            // a negative spatial lag order
  TEMPORAL_DIFFERENCING,  // temporal differencing with one sample time
  SPATIAL_DIFFERENCING,   // spatial differencing where a cell has no lag-1 neighbour
};

// The first reason, in the order above. Reads ROWS, COLUMNS, MAX_TIME,
// MAX_SPACE_LAG, T_FLAG, S_FLAG, CHPROX.
Refusal refusal_of(const ParameterSet& p);
// The differencings' refusals alone, at any lattice size: temporal with one
// time, spatial where some cell has no lag-1 neighbour.
Refusal differencing_refusal(const ParameterSet& p);

// The dialogue's line for a refusal.
const char* refusal_line(Refusal refusal);

}  // namespace varnock
