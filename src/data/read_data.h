#pragma once

namespace varnock {

struct DataProgram;

// Reads the data matrix file from its beginning, transforms every value,
// reports the aspatial statistics, differences the data when asked, and leaves
// the analysed series in SERIES and the lattice of time t in record t - 1 of
// both scratch files (their export).
// Reads ROWS, COLUMNS, CELLS, TIME, TRANSFORM_CODE, ASYMPTOTE, TEMP_DIFF,
// SPACE_DIFF, FIRST_TIME, NEIGHBOUR_TABLE; writes SERIES, LATTICE1/2,
// TEMP_FILE1/2, MEAN, VARIANCE, GRAND_MEAN, TIME (lowered with temporal
// differencing), MESSAGE (invalid transformation code).
void READ_DATA(DataProgram& p);

}  // namespace varnock
