// The permutation tests of a run's coefficients and partials, after its
// analysis: the prepared lattices are permuted under the run's null (cells,
// series or toroidal) and every coefficient and partial is computed again in
// binary64; each value's p-values (two-sided about the permutation mean, one
// sided, adjusted over the lags of its table), the mean, standard deviation
// and quantiles of its permuted values and its standardised deviate, and each
// table's global test go out through the table writer.
#pragma once

#include <vector>

#include "inference/lag_fields.h"
#include "inference/null_model.h"

namespace varnock {

struct InferenceProgram;

// After COEFFICIENTS and PARTIALS, or after SPATIAL, when PERMUTATIONS > 0.
// Reads PERMUTATIONS, SEED, THREADS, NULL_MODEL, TEMP_FILE1, TIME, MEAN, GRAND_MEAN,
// MAX_TEMP_LAG, MAX_SPACE_LAG, ROWS, COLUMNS, MASK, BARRIER, WEIGHT,
// BAR_STRENGTH; writes LATTICE1. A progress bar goes to standard error when it
// is a terminal.
void PERMUTATION_TESTS(InferenceProgram& p);

// The null of the run: the one it names, or the default of its analysis.
NullModel run_null(const InferenceProgram& p);

// The neighbour design of the run, and its prepared lattices in binary64
// (times 1 .. TIME of SERIES, each ROWS x COLUMNS row after row); the latter
// leaves LATTICE1 with the lattice of time TIME.
NeighbourDesign neighbour_design(const InferenceProgram& p);
std::vector<double> prepared_lattices(InferenceProgram& p);

}  // namespace varnock
