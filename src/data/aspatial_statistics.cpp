/*
 * Accumulates sums in place, turns them into means and variances, and hands the results to the
 * table writer. For one time the order is start, add for each value, finish, then ratio_of:
 * finishing overwrites the sums, so a second call would divide again. finish_grand_mean likewise
 * runs once, and before grand_variance, which squares the finished mean. Nothing here clears
 * GRAND_MEAN or GRAND_VAR, so both must be zero before the first value is added.
 */
#include "data/aspatial_statistics.h"

#include "data/lattice.h"

namespace varnock {

void start_time_sums(LatticeState& s, int t) {
  s.MEAN[t] = 0.0L;
  s.VARIANCE[t] = 0.0L;
}

void add_to_sums(LatticeState& s, int t, REAL DAT, REAL& GRAND_VAR) {
  s.MEAN[t] = s.MEAN[t] + DAT;
  s.VARIANCE[t] = s.VARIANCE[t] + DAT * DAT;
  s.GRAND_MEAN = s.GRAND_MEAN + DAT;
  GRAND_VAR = GRAND_VAR + DAT * DAT;
}

void finish_time_statistics(LatticeState& s, int CELLS, int t, REAL& SUM_SQUARES) {
  s.MEAN[t] = s.MEAN[t] / CELLS;
  // The raw sum is saved before the next line overwrites it, and MEAN[t] is already the mean by
  // now. For the values 1, 2, 3 this keeps 14, and the variance is 14 / 3 - 2 * 2, about 0.667.
  SUM_SQUARES = s.VARIANCE[t];
  s.VARIANCE[t] = s.VARIANCE[t] / CELLS - s.MEAN[t] * s.MEAN[t];
}

REAL ratio_of(const LatticeState& s, int t) {
  if (s.MEAN[t] == 0.0L) return 0.0L;
  return s.VARIANCE[t] / s.MEAN[t];
}

void finish_grand_mean(LatticeState& s, int CELLS, int times) {
  const int N = times * CELLS;
  s.GRAND_MEAN = s.GRAND_MEAN / N;
}

REAL grand_variance(const LatticeState& s, int CELLS, REAL GRAND_VAR, int times) {
  const int N = times * CELLS;
  return GRAND_VAR / N - s.GRAND_MEAN * s.GRAND_MEAN;
}

void write_statistics_heading(TableWriter& TABLES, Table table) {
  TABLES.begin_table(table);
}

void write_statistics_line(TableWriter& TABLES, const LatticeState& s, int CELLS, Table table,
                           int label, int t, REAL RATIO, REAL SUM_SQUARES) {
  const Place row{table, Statistic::MEAN, label};
  TABLES.begin_row(row);
  TABLES.value({table, Statistic::MEAN, label}, s.MEAN[t]);
  TABLES.value({table, Statistic::VARIANCE, label}, s.VARIANCE[t]);
  TABLES.value({table, Statistic::VARIANCE_MEAN_RATIO, label}, RATIO);
  TABLES.value({table, Statistic::SUM_OF_SQUARES, label}, SUM_SQUARES);
  // Every cell is present in this analysis.
  TABLES.value({table, Statistic::PRESENT_CELLS, label}, CELLS);
  TABLES.end_row(row);
}

void write_statistics_closing(TableWriter& TABLES, const LatticeState& s, Table table,
                              REAL GRAND_VAR) {
  TABLES.value({table, Statistic::GRAND_MEAN}, s.GRAND_MEAN);
  TABLES.value({table, Statistic::GRAND_VARIANCE}, GRAND_VAR);
  TABLES.end_table(table);
}

}  // namespace varnock
