#pragma once

#include "data/differencing.h"

namespace varnock {

struct DataState;
struct LatticeState;
struct ProgramBase;

// Reads the data matrix file from its beginning, transforms every value,
// reports the aspatial statistics, differences the data when asked (with the
// lag-1 neighbour sums of `neighbours`), and leaves the analysed series in
// SERIES and the lattice of time t in record t - 1 of both scratch files
// (their export).
// Reads ROWS, COLUMNS, CELLS, TIME, TRANSFORM_CODE, ASYMPTOTE, TEMP_DIFF,
// SPACE_DIFF of `p`, IN_FILE and FIRST_TIME of `d`; writes SERIES, LATTICE1/2,
// TEMP_FILE1/2, MEAN, VARIANCE, GRAND_MEAN of `s`, the tables to p.TABLES,
// p.TIME (lowered with temporal differencing) and p.MESSAGE (invalid
// transformation code, fatal).
void READ_DATA(ProgramBase& p, DataState& d, LatticeState& s, const LagOneSum& neighbours);

}  // namespace varnock
