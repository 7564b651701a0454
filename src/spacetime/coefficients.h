#pragma once

namespace varnock {

struct AnalysisProgram;

// The space-time autocorrelation coefficients: fills RP with the correlations
// of the K * (L + 1) + 1 lag variables, writes the trace check, the coefficient
// table and the z-statistics table, and pauses three times.
// Reads MAX_TEMP_LAG, MAX_SPACE_LAG, TIME, ROWS, COLUMNS, CELLS, GRAND_MEAN,
// TEMP_FILE1/2; writes LATTICE1/2, RP.
void COEFFICIENTS(AnalysisProgram& p);

}  // namespace varnock
