// Temporal and spatial differencing of the prepared lattices in the scratch
// files, with the table of their aspatial statistics.
#pragma once

#include <cstdint>

#include "base/profile.h"

namespace varnock {

struct DataProgram;

// The differenced value of cell (r, c) from LATTICE1 (time t) and LATTICE2
// (time t + 1 with temporal differencing, else time t again):
//   temporal only:  x(t+1) - x(t)
//   spatial only:   x(t) - m(t)
//   both:           ((x(t+1) - x(t)) - m(t+1)) + m(t)
// where m is the weighted mean of the lag-1 neighbours (NEIGHBOUR_SUM).
// Each intermediate is rounded to REAL as it is stored. Needs TEMP_DIFF or
// SPACE_DIFF, and with SPACE_DIFF at least one lag-1 neighbour of (r, c).
// Reads TEMP_DIFF, SPACE_DIFF and what the neighbour sum reads.
REAL differenced_cell(const DataProgram& p, std::int16_t r, std::int16_t c);

// The differencing pass: the heading of the table with differencing; TIME
// lowered by one with temporal differencing; for every time of the (reduced)
// series, time t and t + OFFSET of the series differenced into time t of the
// differenced series, which replaces it, and written to record t - 1 of both
// scratch files; its statistics and table line; the grand statistics, the
// closing block and the pause. With temporal differencing the last record of
// the reading pass is left as it is.
// Needs TIME >= 2 with TEMP_DIFF, and a lag-1 neighbour for every cell with
// SPACE_DIFF (the run driver refuses other runs).
// Reads SERIES; writes SERIES, LATTICE1/2, TEMP_FILE1/2, MEAN, VARIANCE,
// GRAND_MEAN, TIME.
void difference_series(DataProgram& p);

}  // namespace varnock
