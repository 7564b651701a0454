// Lag weights and barrier strengths.
#pragma once

#include "base/profile.h"
#include "base/parameters.h"

namespace varnock {

struct NeighbourProgram;

struct WeightState {
  // WEIGHT[k] multiplies every neighbour value found at spatial lag k.
  REAL WEIGHT[edition::SPACE_LAG_LIMIT + 1];
  // BAR_STRENGTH[k]: the barrier between column k and column k + 1 (1..20).
  REAL BAR_STRENGTH[CMAX + 1];
};

// Sets WEIGHT[0..MAX_SPACE_LAG] by WT_CHOICE and BAR_STRENGTH[1..COLUMNS]
// (typed by the user under scheme 4 and with barrier effects on). With spatial
// differencing and a spatial lag order of 0 it sets WEIGHT[1] as well, since the
// differencing uses the lag-1 weight. An invalid WT_CHOICE is fatal.
// Reads WT_CHOICE, MAX_SPACE_LAG, BARRIER, SPACE_DIFF, COLUMNS; writes WEIGHT,
// BAR_STRENGTH, MESSAGE (on failure).
void SELECT_WEIGHT(NeighbourProgram& p);

// The name of weighting scheme `choice` in the run summary ("binary",
// "inverse of lag distance", ...); "" for a code that names none.
const char* weighting_scheme_name(int choice);

}  // namespace varnock
