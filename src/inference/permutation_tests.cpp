#include "inference/permutation_tests.h"

#include <cstdio>
#include <unistd.h>

#include "data/series_lattices.h"
#include "base/console.h"
#include "base/runtime_error.h"
#include "inference/inference_program.h"
#include "inference/multiple_tests.h"
#include "inference/permutation_engine.h"
#include "inference/space_time_permutation_model.h"
#include "inference/spatial_permutation_model.h"

namespace varnock {
namespace {

// The seed goes through the table writer as a number; the front ends keep it
// below 2^53, so that every consumer holds it exactly.

// The statistics of a coefficient's and of a partial's summary, in the order
// of their rows.
constexpr int SUMMARY_ROWS = 11;
constexpr Statistic COEFFICIENT_ROWS[SUMMARY_ROWS] = {
    Statistic::P_SIM,     Statistic::PERM_MEAN, Statistic::PERM_SD,   Statistic::Z_SIM,
    Statistic::PERM_Q025, Statistic::PERM_Q975, Statistic::P_GREATER, Statistic::P_LESS,
    Statistic::N_FORMED,  Statistic::P_HOLM,    Statistic::P_FDR};
constexpr Statistic PARTIAL_ROWS[SUMMARY_ROWS] = {
    Statistic::PARTIAL_P_SIM,     Statistic::PARTIAL_PERM_MEAN, Statistic::PARTIAL_PERM_SD,
    Statistic::PARTIAL_Z_SIM,     Statistic::PARTIAL_PERM_Q025, Statistic::PARTIAL_PERM_Q975,
    Statistic::PARTIAL_P_GREATER, Statistic::PARTIAL_P_LESS,    Statistic::PARTIAL_N_FORMED,
    Statistic::PARTIAL_P_HOLM,    Statistic::PARTIAL_P_FDR};

// A tested value of a table: its summary and its adjusted p-values.
struct Cell {
  const ValueSummary* summary = nullptr;  // nullptr: not tested
  double holm = 0.0, fdr = 0.0;
};

// The rows that not every tested cell has.
constexpr int Z_SIM_ROW = 3, N_FORMED_ROW = 8;

// Whether a cell has the statistic of row `row`, and its value. n_formed is
// written only where some permutation could not form the value; a value that
// no permutation formed has no other statistic.
bool cell_value(const Cell& c, int row, int permutations, double& value) {
  if (c.summary == nullptr) return false;
  const ValueSummary& s = *c.summary;
  if (row == N_FORMED_ROW) {
    value = s.n_formed;
    return s.n_formed != permutations;
  }
  if (s.n_formed == 0) return false;
  const double values[SUMMARY_ROWS] = {s.p_sim,     s.mean,   s.sd, s.z_sim, s.q025, s.q975,
                                       s.p_greater, s.p_less, 0.0,  c.holm,  c.fdr};
  value = values[row];
  return row != Z_SIM_ROW || s.has_z;
}

// The tested values of one table and time, with their adjusted p-values and
// the global test; `index(k, l)` is the value of a cell in the permutation
// result, -1 where the cell is not tested.
struct TableTests {
  int row_first, row_last, first_lag, last_lag;
  std::vector<Cell> cells;  // [k - row_first][l - first_lag]
  bool has_global = false;
  double p_global = 0.0;

  Cell& at(int k, int l) {
    return cells[static_cast<std::size_t>((k - row_first) * (last_lag - first_lag + 1) +
                                          (l - first_lag))];
  }
};

template <typename Index>
TableTests table_tests(const PermutationResult& result, int row_first, int row_last, int first_lag,
                       int last_lag, Index index) {
  TableTests t{row_first, row_last, first_lag, last_lag, {}, false, 0.0};
  t.cells.resize(static_cast<std::size_t>((row_last - row_first + 1) * (last_lag - first_lag + 1)));
  std::vector<int> tested;
  std::vector<Cell*> with_p;
  std::vector<double> p;
  for (int k = row_first; k <= row_last; ++k) {
    for (int l = first_lag; l <= last_lag; ++l) {
      const int v = index(k, l);
      if (v < 0 || !result.summaries[static_cast<std::size_t>(v)].defined) continue;
      Cell& c = t.at(k, l);
      c.summary = &result.summaries[static_cast<std::size_t>(v)];
      tested.push_back(v);
      if (c.summary->n_formed == 0) continue;
      with_p.push_back(&c);
      p.push_back(c.summary->p_sim);
    }
  }
  const std::vector<double> holm = holm_adjusted(p), fdr = fdr_adjusted(p);
  for (std::size_t i = 0; i < with_p.size(); ++i) {
    with_p[i]->holm = holm[i];
    with_p[i]->fdr = fdr[i];
  }
  t.has_global = global_p_value(result, tested, t.p_global);
  return t;
}

// One table of summaries: the number of permutations and the seed when the
// table has a heading, then for each statistic one row per temporal lag order
// (0 alone in the purely spatial analysis), the columns the spatial lag
// orders; last the global test's row.
void write_summaries(InferenceProgram& p, Table table, int time, TableTests& t) {
  const bool partials = table == Table::SPACE_TIME_PARTIALS_PERMUTATION ||
                        table == Table::SPATIAL_PARTIALS_PERMUTATION;
  p.TABLES.begin_table(table, time);
  if (table != Table::SPATIAL_PARTIALS_PERMUTATION) {
    p.TABLES.value({table, Statistic::PERMUTATIONS, time},
                   static_cast<long double>(p.PERMUTATIONS));
    p.TABLES.value({table, Statistic::SEED, time}, static_cast<long double>(p.SEED));
  }
  for (int row = 0; row < SUMMARY_ROWS; ++row) {
    const Statistic statistic = partials ? PARTIAL_ROWS[row] : COEFFICIENT_ROWS[row];
    for (int k = t.row_first; k <= t.row_last; ++k) {
      const Place place{table, statistic, time, k};
      p.TABLES.begin_row(place);
      for (int l = t.first_lag; l <= t.last_lag; ++l) {
        double value = 0.0;
        if (cell_value(t.at(k, l), row, p.PERMUTATIONS, value))
          p.TABLES.value({table, statistic, time, k, l}, value);
      }
      p.TABLES.end_row(place);
    }
  }
  const Place global{table, partials ? Statistic::PARTIAL_P_GLOBAL : Statistic::P_GLOBAL, time};
  p.TABLES.begin_row(global);
  if (t.has_global) p.TABLES.value(global, t.p_global);
  p.TABLES.end_row(global);
  p.TABLES.end_table(table, time);
}

EngineOptions engine_options(const InferenceProgram& p, ProgressBar& bar) {
  EngineOptions options;
  options.permutations = p.PERMUTATIONS;
  options.seed = p.SEED;
  options.threads = p.THREADS > 0 ? p.THREADS : available_cores();
  options.progress = &bar;
  options.null = run_null(p);
  options.rows = p.ROWS;
  options.columns = p.COLUMNS;
  return options;
}

void space_time_tests(InferenceProgram& p, const NeighbourDesign& design,
                      const std::vector<double>& lattices, const EngineOptions& options) {
  std::vector<double> centres;
  for (int t = 1; t <= p.TIME; ++t)
    centres.push_back(static_cast<double>(p.TIME_CENTRING ? p.MEAN[t] : p.GRAND_MEAN));
  const SpaceTimePermutationModel model(design, p.TIME, p.MAX_TEMP_LAG, std::move(centres));
  const PermutationResult result = run_permutations(model, lattices, options);
  // Under the series null each cell keeps its own series, so the terms at
  // spatial lag 0 (a cell with its own past) do not change: they are not
  // tested.
  const int first_tested = options.null == NullModel::SERIES ? 1 : 0;
  TableTests coefficients = table_tests(
      result, 1, p.MAX_TEMP_LAG, 0, p.MAX_SPACE_LAG,
      [&](int k, int l) { return l >= first_tested ? model.coefficient_index(k, l) : -1; });
  write_summaries(p, Table::SPACE_TIME_PERMUTATION, 0, coefficients);
  TableTests partials =
      table_tests(result, 1, p.MAX_TEMP_LAG, 0, p.MAX_SPACE_LAG,
                  [&](int k, int l) { return l >= first_tested ? model.partial_index(k, l) : -1; });
  write_summaries(p, Table::SPACE_TIME_PARTIALS_PERMUTATION, 0, partials);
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
  PermutationResult result(0, 0);
  if (!times.empty() && p.MAX_SPACE_LAG > 0) result = run_permutations(model, tested, options);

  for (int t = 1; t <= p.TIME; ++t) {
    const int j = position[static_cast<std::size_t>(t)];
    if (j < 0) {
      p.TABLES.no_variation(Table::SPATIAL_PERMUTATION, t);
      continue;
    }
    TableTests coefficients = table_tests(result, 0, 0, 1, p.MAX_SPACE_LAG, [&](int, int l) {
      return model.coefficient_index(j, l);
    });
    write_summaries(p, Table::SPATIAL_PERMUTATION, t, coefficients);
    TableTests partials = table_tests(result, 0, 0, 1, p.MAX_SPACE_LAG,
                                      [&](int, int l) { return model.partial_index(j, l); });
    write_summaries(p, Table::SPATIAL_PARTIALS_PERMUTATION, t, partials);
  }
}

}  // namespace

NullModel run_null(const InferenceProgram& p) {
  return p.NULL_MODEL.value_or(default_null(p.MAX_TEMP_LAG > 0));
}

NeighbourDesign neighbour_design(const InferenceProgram& p) {
  NeighbourDesign d;
  d.rows = p.ROWS;
  d.columns = p.COLUMNS;
  d.mask = p.MASK;
  d.max_lag = p.MAX_SPACE_LAG;
  for (int l = 0; l <= p.MAX_SPACE_LAG; ++l)
    d.weight[static_cast<std::size_t>(l)] = static_cast<double>(p.WEIGHT[l]);
  d.barrier = p.BARRIER;
  d.weight_deviations = p.WEIGHTED_DEVIATIONS;
  for (int c = 1; c <= CMAX; ++c)
    d.bar_strength[static_cast<std::size_t>(c)] = static_cast<double>(p.BAR_STRENGTH[c]);
  return d;
}

std::vector<double> prepared_lattices(InferenceProgram& p) {
  // LATTICE1 is left with the last time's lattice, as the analyses leave it
  // for the records of a later run.
  if (p.TIME >= 1) load_lattice(p.SERIES, p.TIME, p.LATTICE1.LAT1);
  return analysed_lattices(p.SERIES);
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
