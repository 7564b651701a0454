#pragma once

namespace varnock {

struct AnalysisProgram;

// The space-time autocorrelation coefficients: fills RP with the correlations
// of the K * (L + 1) + 1 lag variables, writes the trace check, the coefficient
// table and the z-statistics table, and pauses three times. Each record of
// the scratch files is read once and each neighbour sum formed once; the
// lattice buffers are left with the records of time K + 1.
// Reads MAX_TEMP_LAG, MAX_SPACE_LAG, TIME, ROWS, COLUMNS, CELLS, GRAND_MEAN (or
// MEAN with TIME_CENTRING), TEMP_FILE1/2, the neighbourhood (MASK, WEIGHT, BAR_STRENGTH, BARRIER);
// writes LATTICE1/2, NEIGHBOUR_SUMS, TALLY, RP.
void COEFFICIENTS(AnalysisProgram& p);

}  // namespace varnock
