// The permutation tests of a run's coefficients and partials, after its
// analysis: the prepared lattices are permuted under the run's null (cells,
// series or toroidal) and every coefficient and partial is computed again in
// binary64; each value's p-values (two-sided about the permutation mean, one
// sided, adjusted over the lags of its table), the mean, standard deviation
// and quantiles of its permuted values and its standardised deviate, and each
// table's global test go out through the table writer.
#pragma once

#include <type_traits>
#include <vector>

#include "base/parameters.h"
#include "base/table_writer.h"
#include "data/lattice.h"
#include "inference/inference_program.h"
#include "inference/lag_fields.h"
#include "inference/null_model.h"
#include "neighbours/weights.h"
#include "spacetime/analysis_inputs.h"

namespace varnock {

class Console;

// What the permutation tests read and write: each part is a layer's own
// state, held by the caller and passed in.
struct PermutationInputs {
  // Binds every part to the one object that holds them all.
  template <typename State>
    requires(!std::is_same_v<State, PermutationInputs>)
  explicit PermutationInputs(State& s)
      : run(s), settings(s), analysis(s), lattices(s), weights(s), TABLES(s.TABLES),
        console(*s.console) {}

  // TIME, CELLS, MAX_TEMP_LAG, MAX_SPACE_LAG, ROWS, COLUMNS, MASK, BARRIER.
  const ParameterSet& run;
  // PERMUTATIONS, SEED, THREADS, NULL_MODEL.
  const PermutationSettings& settings;
  // TIME_CENTRING, WEIGHTED_DEVIATIONS.
  const AnalysisSettings& analysis;
  // SERIES, MEAN and GRAND_MEAN are read; LATTICE1 is left with the lattice of
  // the last time, as the analyses leave it for the records of a later run.
  LatticeState& lattices;
  // WEIGHT, BAR_STRENGTH.
  const WeightState& weights;
  // The tables go out through it.
  TableWriter& TABLES;
  // Asked whether it draws the terminal itself (the progress bar).
  const Console& console;
};

// After COEFFICIENTS and PARTIALS, or after SPATIAL, when PERMUTATIONS > 0.
// Reads and writes what PermutationInputs names. A progress bar goes to
// standard error when it is a terminal.
void PERMUTATION_TESTS(const PermutationInputs& in);

// The null of the run: the one it names, or the default of its analysis.
// Reads MAX_TEMP_LAG of `run`, NULL_MODEL of `settings`.
NullModel run_null(const ParameterSet& run, const PermutationSettings& settings);

// The neighbour design of the run (its pattern, lattice, lags, weights and
// barriers).
NeighbourDesign neighbour_design(const ParameterSet& run, const WeightState& w,
                                 const AnalysisSettings& analysis);

// Its prepared lattices in binary64 (times 1 .. TIME of SERIES, each ROWS x
// COLUMNS row after row); leaves LATTICE1 with the lattice of time TIME.
std::vector<double> prepared_lattices(const ParameterSet& run, LatticeState& s);

}  // namespace varnock
