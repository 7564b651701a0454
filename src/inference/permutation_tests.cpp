#include "inference/permutation_tests.h"

#include <cstdio>
#include <unistd.h>

#include "base/console.h"
#include "base/runtime_error.h"
#include "inference/inference_program.h"
#include "inference/permutation_engine.h"
#include "inference/space_time_permutation_model.h"
#include "inference/spatial_permutation_model.h"

namespace varnock {
namespace {

// The seed goes through the table writer as a number; the front ends keep it
// below 2^53, so that every consumer holds it exactly.

// The statistics of a coefficient's and of a partial's summary, in the order
// of their rows.
constexpr Statistic COEFFICIENT_ROWS[] = {Statistic::P_SIM,     Statistic::PERM_MEAN,
                                          Statistic::PERM_SD,   Statistic::Z_SIM,
                                          Statistic::PERM_Q025, Statistic::PERM_Q975};
constexpr Statistic PARTIAL_ROWS[] = {Statistic::PARTIAL_P_SIM,     Statistic::PARTIAL_PERM_MEAN,
                                      Statistic::PARTIAL_PERM_SD,   Statistic::PARTIAL_Z_SIM,
                                      Statistic::PARTIAL_PERM_Q025, Statistic::PARTIAL_PERM_Q975};

// Whether a summary has the statistic of row `row` (0 .. 5), and its value.
bool summary_value(const ValueSummary& s, int row, double& value) {
  if (!s.defined) return false;
  const double values[] = {s.p_sim, s.mean, s.sd, s.z_sim, s.q025, s.q975};
  value = values[row];
  return row != 3 || s.has_z;
}

// One table of summaries: the number of permutations and the seed when the
// table has a heading, then for each statistic one row per temporal lag order
// row_first .. row_last (0 alone in the purely spatial analysis), the columns
// the spatial lag orders first_lag .. L; `at(k, l)` gives the summary of a cell.
template <typename At>
void write_summaries(InferenceProgram& p, Table table, int time, int row_first, int row_last,
                     int first_lag, At at) {
  const bool partials = table == Table::SPACE_TIME_PARTIALS_PERMUTATION ||
                        table == Table::SPATIAL_PARTIALS_PERMUTATION;
  p.TABLES.begin_table(table, time);
  if (table != Table::SPATIAL_PARTIALS_PERMUTATION) {
    p.TABLES.value({table, Statistic::PERMUTATIONS, time},
                   static_cast<long double>(p.PERMUTATIONS));
    p.TABLES.value({table, Statistic::SEED, time}, static_cast<long double>(p.SEED));
  }
  for (int row = 0; row < 6; ++row) {
    const Statistic statistic = partials ? PARTIAL_ROWS[row] : COEFFICIENT_ROWS[row];
    for (int k = row_first; k <= row_last; ++k) {
      const Place place{table, statistic, time, k};
      p.TABLES.begin_row(place);
      for (int l = first_lag; l <= p.MAX_SPACE_LAG; ++l) {
        double value = 0.0;
        if (summary_value(at(k, l), row, value))
          p.TABLES.value({table, statistic, time, k, l}, value);
      }
      p.TABLES.end_row(place);
    }
  }
  p.TABLES.end_table(table, time);
}

EngineOptions engine_options(const InferenceProgram& p, ProgressBar& bar) {
  EngineOptions options;
  options.permutations = p.PERMUTATIONS;
  options.seed = p.SEED;
  options.threads = p.THREADS > 0 ? p.THREADS : available_cores();
  options.progress = &bar;
  return options;
}

void space_time_tests(InferenceProgram& p, const NeighbourDesign& design,
                      const std::vector<double>& lattices, const EngineOptions& options) {
  const SpaceTimePermutationModel model(design, p.TIME, p.MAX_TEMP_LAG,
                                        static_cast<double>(p.GRAND_MEAN));
  const std::vector<ValueSummary> s = run_permutations(model, lattices, options);
  write_summaries(p, Table::SPACE_TIME_PERMUTATION, 0, 1, p.MAX_TEMP_LAG, 0,
                  [&](int k, int l) { return s[model.coefficient_index(k, l)]; });
  write_summaries(p, Table::SPACE_TIME_PARTIALS_PERMUTATION, 0, 1, p.MAX_TEMP_LAG, 0,
                  [&](int k, int l) { return s[model.partial_index(k, l)]; });
}

// The coefficient and the partial of lag 0 are 1 whatever the data: the tables
// begin at lag 1.
void spatial_tests(InferenceProgram& p, const NeighbourDesign& design,
                   const std::vector<double>& lattices, const EngineOptions& options) {
  const std::size_t cells = static_cast<std::size_t>(p.CELLS);
  std::vector<int> times;
  std::vector<double> means, tested;
  std::vector<int> position(static_cast<std::size_t>(p.TIME) + 1, -1);
  for (int t = 1; t <= p.TIME; ++t) {
    const double* lattice = &lattices[(t - 1) * cells];
    const double mean = static_cast<double>(p.MEAN[t]);
    if (!spatial_time_varies(design, lattice, mean)) continue;
    position[static_cast<std::size_t>(t)] = static_cast<int>(times.size());
    times.push_back(t);
    means.push_back(mean);
    tested.insert(tested.end(), lattice, lattice + cells);
  }
  const SpatialPermutationModel model(design, times, means);
  std::vector<ValueSummary> s;
  if (!times.empty() && p.MAX_SPACE_LAG > 0) s = run_permutations(model, tested, options);

  for (int t = 1; t <= p.TIME; ++t) {
    const int j = position[static_cast<std::size_t>(t)];
    if (j < 0) {
      p.TABLES.no_variation(Table::SPATIAL_PERMUTATION, t);
      continue;
    }
    write_summaries(p, Table::SPATIAL_PERMUTATION, t, 0, 0, 1,
                    [&](int, int l) { return s[model.coefficient_index(j, l)]; });
    write_summaries(p, Table::SPATIAL_PARTIALS_PERMUTATION, t, 0, 0, 1,
                    [&](int, int l) { return s[model.partial_index(j, l)]; });
  }
}

}  // namespace

NeighbourDesign neighbour_design(const InferenceProgram& p) {
  NeighbourDesign d;
  d.rows = p.ROWS;
  d.columns = p.COLUMNS;
  d.mask = p.MASK;
  d.max_lag = p.MAX_SPACE_LAG;
  for (int l = 0; l <= p.MAX_SPACE_LAG; ++l)
    d.weight[static_cast<std::size_t>(l)] = static_cast<double>(p.WEIGHT[l]);
  d.barrier = p.BARRIER;
  for (int c = 1; c <= CMAX; ++c)
    d.bar_strength[static_cast<std::size_t>(c)] = static_cast<double>(p.BAR_STRENGTH[c]);
  return d;
}

std::vector<double> prepared_lattices(InferenceProgram& p) {
  std::vector<double> lattices;
  lattices.reserve(static_cast<std::size_t>(p.TIME) * p.CELLS);
  for (int t = 1; t <= p.TIME; ++t) {
    p.TEMP_FILE1.seek(t - 1);
    p.TEMP_FILE1.read(p.LATTICE1.LAT1);
    for (int r = 1; r <= p.ROWS; ++r) {
      for (int c = 1; c <= p.COLUMNS; ++c)
        lattices.push_back(static_cast<double>(p.LATTICE1.LAT1(r, c)));
    }
  }
  return lattices;
}

void PERMUTATION_TESTS(InferenceProgram& p) {
  ProcedureScope scope("PERMUTATION_TESTS");
  const NeighbourDesign design = neighbour_design(p);
  const std::vector<double> lattices = prepared_lattices(p);
  // The bar goes to standard error when it is a terminal, unless the console
  // draws that terminal itself.
  const bool bar_shown = isatty(STDERR_FILENO) && !p.console->owns_terminal();
  ProgressBar bar(bar_shown ? stderr : nullptr);
  const EngineOptions options = engine_options(p, bar);

  if (p.MAX_TEMP_LAG > 0) {
    space_time_tests(p, design, lattices, options);
  } else {
    spatial_tests(p, design, lattices, options);
  }
}

}  // namespace varnock
