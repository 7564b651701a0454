// Temporal and spatial differencing of the series, with the table of the
// aspatial statistics of the differenced series.
#pragma once

#include <cstdint>
#include <functional>

#include "base/profile.h"

namespace varnock {

struct LatticeState;
struct ParameterSet;
struct SPACE;
class TableWriter;

// SUM: the weighted sum of the values in `lattice` of the lag-1 neighbours of
// (R1, C1); COUNT: their number. The run's neighbours are not this layer's:
// the caller passes the neighbour layer's sum over the run's neighbour table
// (lag_one_sum, neighbours/neighbours.h) or, in a test, one of its own.
using LagOneSum = std::function<void(const SPACE& lattice, std::int16_t R1, std::int16_t C1,
                                     REAL& SUM, std::int16_t& COUNT)>;

// The differenced value of cell (r, c) from L1 (time t) and L2 (time t + 1
// with temporal differencing, else time t again):
//   temporal only:  x(t+1) - x(t)
//   spatial only:   x(t) - m(t)
//   both:           ((x(t+1) - x(t)) - m(t+1)) + m(t)
// where m is the weighted mean of the lag-1 neighbours (`neighbours`).
// Each intermediate is rounded to REAL as it is stored. Needs TEMP_DIFF or
// SPACE_DIFF, and with SPACE_DIFF at least one lag-1 neighbour of (r, c).
REAL differenced_cell(bool TEMP_DIFF, bool SPACE_DIFF, const SPACE& L1, const SPACE& L2,
                      const LagOneSum& neighbours, std::int16_t r, std::int16_t c);

// The differencing pass: the heading of the table with differencing; TIME
// lowered by one with temporal differencing; for every time of the (reduced)
// series, time t and t + OFFSET of the series differenced into time t of the
// differenced series, which replaces it, and written to record t - 1 of both
// scratch files; its statistics and table line; the grand statistics, the
// closing block and the pause. With temporal differencing the last record of
// the reading pass is left as it is.
// Needs TIME >= 2 with TEMP_DIFF, and a lag-1 neighbour for every cell with
// SPACE_DIFF (the run driver refuses other runs).
// Reads ROWS, COLUMNS, CELLS, TEMP_DIFF, SPACE_DIFF, TIME of `run` and SERIES
// of `s`; writes TIME and SERIES, LATTICE1/2, TEMP_FILE1/2, MEAN, VARIANCE,
// GRAND_MEAN of `s`, and the table to TABLES.
void difference_series(ParameterSet& run, LatticeState& s, TableWriter& TABLES,
                       const LagOneSum& neighbours);

}  // namespace varnock
