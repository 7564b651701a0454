#pragma once

namespace varnock {

struct AnalysisProgram;

// The purely spatial analysis: for every sample time the spatial
// autocorrelation coefficients of lags 0..MAX_SPACE_LAG, their z-statistics and
// (through PARTIALS) the partial autocorrelations. A time whose lattice gives a
// sum of squares of 0 at some lag is reported with a note instead.
// Reads SERIES, TIME, MEAN, ROWS, COLUMNS, CELLS, MAX_SPACE_LAG,
// NEIGHBOUR_TABLE; writes LATTICE1 (each time's lattice in turn),
// NEIGHBOUR_SUMS, TALLY and the leading block of RP.
void SPATIAL(AnalysisProgram& p);

}  // namespace varnock
