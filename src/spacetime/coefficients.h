#pragma once

#include "spacetime/analysis_inputs.h"
#include "spacetime/matrix.h"

namespace varnock {

// The space-time autocorrelation coefficients: fills RP with the correlations
// of the K * (L + 1) + 1 lag variables, writes the trace check, the coefficient
// table and the z-statistics table, and pauses three times. Each neighbour
// sum is formed once; the lattice buffers are left with the lattices of time
// K + 1.
// Reads MAX_TEMP_LAG, MAX_SPACE_LAG, TIME, ROWS, COLUMNS, CELLS, GRAND_MEAN (or
// MEAN with TIME_CENTRING), SERIES, NEIGHBOUR_TABLE of `in`;
// writes LATTICE1/2, NEIGHBOUR_SUMS, TALLY, the tables of `in`, and RP of `c`.
void COEFFICIENTS(const AnalysisInputs& in, CorrelationState& c);

}  // namespace varnock
