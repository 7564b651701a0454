#pragma once

#include "spacetime/analysis_inputs.h"
#include "spacetime/matrix.h"

namespace varnock {

// The purely spatial analysis: for every sample time the spatial
// autocorrelation coefficients of lags 0..MAX_SPACE_LAG, their z-statistics and
// (through PARTIALS) the partial autocorrelations. A time whose lattice gives a
// sum of squares of 0 at some lag is reported with a note instead.
// Reads SERIES, TIME, MEAN, ROWS, COLUMNS, CELLS, MAX_SPACE_LAG,
// NEIGHBOUR_TABLE of `in`; writes LATTICE1 (each time's lattice in turn),
// NEIGHBOUR_SUMS, TALLY, the tables of `in`, and the leading block of RP and
// RP_TIME of `c`.
void SPATIAL(const AnalysisInputs& in, CorrelationState& c);

}  // namespace varnock
