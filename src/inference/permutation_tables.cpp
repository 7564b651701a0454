#include "inference/permutation_tables.h"

#include "inference/multiple_tests.h"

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

// The rows that not every tested cell has.
constexpr int Z_SIM_ROW = 3, N_FORMED_ROW = 8;

// Whether a cell has the statistic of row `row`, and its value. n_formed is
// written only where some permutation could not form the value; a value that
// no permutation formed has no other statistic.
bool cell_value(const TestedCell& c, int row, int permutations, double& value) {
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

}  // namespace

TableTests table_tests(const PermutationResult& result, int row_first, int row_last, int first_lag,
                       int last_lag, const std::function<int(int, int)>& index) {
  TableTests t{row_first, row_last, first_lag, last_lag, {}, false, 0.0};
  t.cells.resize(static_cast<std::size_t>((row_last - row_first + 1) * (last_lag - first_lag + 1)));
  std::vector<int> tested;
  std::vector<TestedCell*> with_p;
  std::vector<double> p;
  for (int k = row_first; k <= row_last; ++k) {
    for (int l = first_lag; l <= last_lag; ++l) {
      const int v = index(k, l);
      if (v < 0 || !result.summaries[static_cast<std::size_t>(v)].defined) continue;
      TestedCell& c = t.at(k, l);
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

void write_summaries(TableWriter& tables, int permutations, std::uint64_t seed, Table table, int time,
                     TableTests& t) {
  const bool partials = table == Table::SPACE_TIME_PARTIALS_PERMUTATION ||
                        table == Table::SPATIAL_PARTIALS_PERMUTATION;
  tables.begin_table(table, time);
  if (table != Table::SPATIAL_PARTIALS_PERMUTATION) {
    tables.value({table, Statistic::PERMUTATIONS, time},
                   static_cast<long double>(permutations));
    tables.value({table, Statistic::SEED, time}, static_cast<long double>(seed));
  }
  for (int row = 0; row < SUMMARY_ROWS; ++row) {
    const Statistic statistic = partials ? PARTIAL_ROWS[row] : COEFFICIENT_ROWS[row];
    for (int k = t.row_first; k <= t.row_last; ++k) {
      const Place place{table, statistic, time, k};
      tables.begin_row(place);
      for (int l = t.first_lag; l <= t.last_lag; ++l) {
        double value = 0.0;
        if (cell_value(t.at(k, l), row, permutations, value))
          tables.value({table, statistic, time, k, l}, value);
      }
      tables.end_row(place);
    }
  }
  const Place global{table, partials ? Statistic::PARTIAL_P_GLOBAL : Statistic::P_GLOBAL, time};
  tables.begin_row(global);
  if (t.has_global) tables.value(global, t.p_global);
  tables.end_row(global);
  tables.end_table(table, time);
}


}  // namespace varnock
