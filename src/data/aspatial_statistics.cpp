#include "data/aspatial_statistics.h"

#include "data/data_program.h"

namespace varnock {

void start_time_sums(DataProgram& p, int t) {
  p.MEAN[t] = 0.0L;
  p.VARIANCE[t] = 0.0L;
}

void add_to_sums(DataProgram& p, int t, REAL DAT, REAL& GRAND_VAR) {
  p.MEAN[t] = p.MEAN[t] + DAT;
  p.VARIANCE[t] = p.VARIANCE[t] + DAT * DAT;
  p.GRAND_MEAN = p.GRAND_MEAN + DAT;
  GRAND_VAR = GRAND_VAR + DAT * DAT;
}

void finish_time_statistics(DataProgram& p, int t, REAL& SUM_SQUARES) {
  p.MEAN[t] = p.MEAN[t] / p.CELLS;
  SUM_SQUARES = p.VARIANCE[t];
  p.VARIANCE[t] = p.VARIANCE[t] / p.CELLS - p.MEAN[t] * p.MEAN[t];
}

REAL ratio_of(const DataProgram& p, int t) {
  if (p.MEAN[t] == 0.0L) return 0.0L;
  return p.VARIANCE[t] / p.MEAN[t];
}

void finish_grand_mean(DataProgram& p, int times) {
  const int N = times * p.CELLS;
  p.GRAND_MEAN = p.GRAND_MEAN / N;
}

REAL grand_variance(const DataProgram& p, REAL GRAND_VAR, int times) {
  const int N = times * p.CELLS;
  return GRAND_VAR / N - p.GRAND_MEAN * p.GRAND_MEAN;
}

void write_statistics_heading(DataProgram& p, Table table) {
  p.TABLES.begin_table(table);
}

void write_statistics_line(DataProgram& p, Table table, int label, int t, REAL RATIO,
                           REAL SUM_SQUARES) {
  const Place row{table, Statistic::MEAN, label};
  p.TABLES.begin_row(row);
  p.TABLES.value({table, Statistic::MEAN, label}, p.MEAN[t]);
  p.TABLES.value({table, Statistic::VARIANCE, label}, p.VARIANCE[t]);
  p.TABLES.value({table, Statistic::VARIANCE_MEAN_RATIO, label}, RATIO);
  p.TABLES.value({table, Statistic::SUM_OF_SQUARES, label}, SUM_SQUARES);
  // Every cell is present in this analysis.
  p.TABLES.value({table, Statistic::PRESENT_CELLS, label}, p.CELLS);
  p.TABLES.end_row(row);
}

void write_statistics_closing(DataProgram& p, Table table, REAL GRAND_VAR) {
  p.TABLES.value({table, Statistic::GRAND_MEAN}, p.GRAND_MEAN);
  p.TABLES.value({table, Statistic::GRAND_VARIANCE}, GRAND_VAR);
  p.TABLES.end_table(table);
}

}  // namespace varnock
