/*
 * Turns one run's state into input for the permutation engine and sends the engine's summaries out
 * as tables. PERMUTATION_TESTS builds the neighbour design, the flat vector of lattices and the
 * engine options once, then takes the space-time branch when MAX_TEMP_LAG is above 0 and the
 * purely spatial one otherwise. Each branch builds a model from the design and its centring means,
 * and maps table cells to the model's value indices, so that coefficients and partials are read
 * from one engine result and share its permutations.
 */
#include "inference/permutation_tests.h"

#include <cstdio>
#include <unistd.h>

#include "data/series_lattices.h"
#include "base/console.h"
#include "base/runtime_error.h"
#include "inference/permutation_tables.h"
#include "inference/permutation_engine.h"
#include "inference/space_time_permutation_model.h"
#include "inference/spatial_permutation_model.h"

namespace varnock {
namespace {

EngineOptions engine_options(const PermutationInputs& in, ProgressBar& bar) {
  EngineOptions options;
  options.permutations = in.settings.PERMUTATIONS;
  options.seed = in.settings.SEED;
  // A THREADS of 0 or less leaves the count to available_cores().
  options.threads = in.settings.THREADS > 0 ? in.settings.THREADS : available_cores();
  // Only the address is kept: the bar must outlive the options.
  options.progress = &bar;
  options.null = run_null(in.run, in.settings);
  options.rows = in.run.ROWS;
  options.columns = in.run.COLUMNS;
  return options;
}

void space_time_tests(const PermutationInputs& in, const NeighbourDesign& design,
                      const std::vector<double>& lattices, const EngineOptions& options) {
  // One centre per time, from index 0, while MEAN counts from 1: centres[0] belongs to time 1.
  // Without TIME_CENTRING the grand mean is repeated TIME times.
  std::vector<double> centres;
  for (int t = 1; t <= in.run.TIME; ++t)
    centres.push_back(static_cast<double>(in.analysis.TIME_CENTRING ? in.lattices.MEAN[t] : in.lattices.GRAND_MEAN));
  const SpaceTimePermutationModel model(design, in.run.TIME, in.run.MAX_TEMP_LAG, std::move(centres));
  const PermutationResult result = run_permutations(model, lattices, options);
  // Under the series null each cell keeps its own series, so the terms at
  // spatial lag 0 (a cell with its own past) do not change: they are not
  // tested.
  const int first_tested = options.null == NullModel::SERIES ? 1 : 0;
  // Lag 0 keeps its column even when untested. With 2 temporal lags and MAX_SPACE_LAG 3, the
  // series null gives 2 x 4 cells, of which the 2 at lag 0 get -1 and 2 x 3 are tested.
  TableTests coefficients = table_tests(
      result, 1, in.run.MAX_TEMP_LAG, 0, in.run.MAX_SPACE_LAG,
      [&](int k, int l) { return l >= first_tested ? model.coefficient_index(k, l) : -1; });
  write_summaries(in.TABLES, in.settings.PERMUTATIONS, in.settings.SEED, Table::SPACE_TIME_PERMUTATION, 0, coefficients);
  TableTests partials =
      table_tests(result, 1, in.run.MAX_TEMP_LAG, 0, in.run.MAX_SPACE_LAG,
                  [&](int k, int l) { return l >= first_tested ? model.partial_index(k, l) : -1; });
  write_summaries(in.TABLES, in.settings.PERMUTATIONS, in.settings.SEED, Table::SPACE_TIME_PARTIALS_PERMUTATION, 0, partials);
}

// The coefficient and the partial of lag 0 are 1 whatever the data: the tables
// begin at lag 1.
void spatial_tests(const PermutationInputs& in, const NeighbourDesign& design,
                   const std::vector<double>& lattices, const EngineOptions& options) {
  const std::size_t cells = static_cast<std::size_t>(in.run.CELLS);
  std::vector<int> times;
  std::vector<double> means, tested;
  // Maps a time to its index in the model, -1 for a time left out; slot 0 is unused. If time 2 of
  // 3 does not vary, times is {1, 3} and position is {-1, 0, -1, 1}.
  std::vector<int> position(static_cast<std::size_t>(in.run.TIME) + 1, -1);
  for (int t = 1; t <= in.run.TIME; ++t) {
    // Times lie end to end: with 63 cells, time 3 starts at 126.
    const double* lattice = &lattices[(t - 1) * cells];
    const double mean = static_cast<double>(in.lattices.MEAN[t]);
    // Skipping before any push keeps times, means and the blocks of tested aligned under one
    // index.
    if (!spatial_time_varies(design, lattice, mean)) continue;
    position[static_cast<std::size_t>(t)] = static_cast<int>(times.size());
    times.push_back(t);
    means.push_back(mean);
    tested.insert(tested.end(), lattice, lattice + cells);
  }
  const SpatialPermutationModel model(design, times, means);
  PermutationResult result(0, 0);
  // Without a varying time or a spatial lag the result stays empty. The loop below then either
  // writes notes alone or asks for lags 1 .. 0, a range with no cells.
  if (!times.empty() && in.run.MAX_SPACE_LAG > 0) result = run_permutations(model, tested, options);

  for (int t = 1; t <= in.run.TIME; ++t) {
    const int j = position[static_cast<std::size_t>(t)];
    if (j < 0) {
      // The note goes out once for the time, under the coefficients' table only.
      in.TABLES.no_variation(Table::SPATIAL_PERMUTATION, t);
      continue;
    }
    // The table has the single row 0, so the lambda ignores k and picks the time through j.
    TableTests coefficients = table_tests(result, 0, 0, 1, in.run.MAX_SPACE_LAG, [&](int, int l) {
      return model.coefficient_index(j, l);
    });
    write_summaries(in.TABLES, in.settings.PERMUTATIONS, in.settings.SEED, Table::SPATIAL_PERMUTATION, t, coefficients);
    TableTests partials = table_tests(result, 0, 0, 1, in.run.MAX_SPACE_LAG,
                                      [&](int, int l) { return model.partial_index(j, l); });
    write_summaries(in.TABLES, in.settings.PERMUTATIONS, in.settings.SEED, Table::SPATIAL_PARTIALS_PERMUTATION, t, partials);
  }
}

}  // namespace

// The default turns on the same condition, MAX_TEMP_LAG > 0, that selects the branch in
// PERMUTATION_TESTS; keep the two in step.
NullModel run_null(const ParameterSet& run, const PermutationSettings& settings) {
  return settings.NULL_MODEL.value_or(default_null(run.MAX_TEMP_LAG > 0));
}

NeighbourDesign neighbour_design(const ParameterSet& run, const WeightState& w,
                                 const AnalysisSettings& analysis) {
  NeighbourDesign d;
  d.rows = run.ROWS;
  d.columns = run.COLUMNS;
  d.mask = run.MASK;
  d.max_lag = run.MAX_SPACE_LAG;
  for (int l = 0; l <= run.MAX_SPACE_LAG; ++l)
    d.weight[static_cast<std::size_t>(l)] = static_cast<double>(w.WEIGHT[l]);
  d.barrier = run.BARRIER;
  d.weight_deviations = analysis.WEIGHTED_DEVIATIONS;
  // Copies all CMAX strengths, not just those of the run's COLUMNS; index 0 is not set here.
  for (int c = 1; c <= CMAX; ++c)
    d.bar_strength[static_cast<std::size_t>(c)] = static_cast<double>(w.BAR_STRENGTH[c]);
  return d;
}

std::vector<double> prepared_lattices(const ParameterSet& run, LatticeState& s) {
  // LATTICE1 is left with the last time's lattice, as the analyses leave it
  // for the records of a later run.
  if (run.TIME >= 1) load_lattice(s.SERIES, run.TIME, s.LATTICE1.LAT1);
  return analysed_lattices(s.SERIES);
}

void PERMUTATION_TESTS(const PermutationInputs& in) {
  ProcedureScope scope("PERMUTATION_TESTS");
  const NeighbourDesign design = neighbour_design(in.run, in.weights, in.analysis);
  const std::vector<double> lattices = prepared_lattices(in.run, in.lattices);
  // The bar goes to standard error when it is a terminal, unless the console
  // draws that terminal itself.
  const bool bar_shown = isatty(STDERR_FILENO) && !in.console.owns_terminal();
  // Declared before the options that point to it, and alive until the tests return.
  ProgressBar bar(bar_shown ? stderr : nullptr);
  const EngineOptions options = engine_options(in, bar);

  if (in.run.MAX_TEMP_LAG > 0) {
    space_time_tests(in, design, lattices, options);
  } else {
    spatial_tests(in, design, lattices, options);
  }
}

}  // namespace varnock
