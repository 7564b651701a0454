// The lattice buffers and the series: the classic analyses keep the values of
// one time in a SPACE (the image of a scratch record), taken from the series.
#pragma once

#include <vector>

#include "data/lattice.h"
#include "data/lattice_series.h"

namespace varnock {

// A series of rows x columns x times, every value 0: an empty series when a
// count is below 1 (a run that reads nothing).
LatticeSeries classic_series(int rows, int columns, int times);

// Copies the values of `time` into rows 1 .. rows, columns 1 .. columns of
// `lattice`; its margin and the cells beyond the series' lattice keep what they
// hold. The records of a run are written from the lattice buffers, whose other
// elements only whole records move, so after this a buffer holds what reading
// that time's record back would give it. Contract: every cell present.
void load_lattice(const LatticeSeries& series, int time, SPACE& lattice);

// The inverse: the cells of `lattice` within the series' lattice become the
// values of `time`.
void store_lattice(const SPACE& lattice, int time, LatticeSeries& series);

// The series' values in binary64, time after time and row after row: the
// analysed lattices as the permutation tests and the figures read them.
std::vector<double> analysed_lattices(const LatticeSeries& series);

}  // namespace varnock
