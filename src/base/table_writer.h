// The one table writer. Every number of every table of the report passes
// through it with its place (table, sample time, row, column, statistic), in
// the order the report is written, and it hands each piece on to every
// consumer: the text report, which alone decides the layout, and the other
// outputs of a run. A value is computed when its cell is written, so a fault in
// the middle of a table leaves the output written up to that cell.
#pragma once

#include <string>
#include <vector>

namespace varnock {

// One parameter of a run, named as the tidy CSV names it ("pattern") with its
// value as text ("rook"): words as words, numbers as the report's shortest
// decimal, switches "true" or "false", an empty text where none applies.
struct RunParameter {
  std::string name;
  std::string value;
};

// What a run is: its id, unique across program starts (the program start's id
// and the run's number in it, "20261225T011530Z-4711-1"), its number, and its
// parameters as the run takes them (lowered lag orders lowered), in a fixed
// order that every run shares.
struct RunDescription {
  std::string id;
  int number = 0;
  std::vector<RunParameter> parameters;
  // Where the cells have a size in some units (a georeferenced raster): the
  // distance of each spatial lag 0 .. the run's order in those units; else
  // empty.
  std::vector<double> lag_distances{};
  // Where the times are dates: the date of each time, from time 1; else empty.
  std::vector<std::string> dates{};

  // The value of the parameter `name`, or nullptr.
  const std::string* find(const std::string& name) const;
};

// The tables of the report.
enum class Table {
  ASPATIAL,                 // statistics of every time, without differencing
  ASPATIAL_DIFFERENCED,     // the same after differencing
  TRACE_CHECK,              // trace of the correlation matrix, actual and expected
  SPACE_TIME_COEFFICIENTS,  // rows: temporal lag orders; columns: spatial lag orders
  SPACE_TIME_Z,
  SPACE_TIME_PARTIALS,
  SPACE_TIME_PARTIALS_Z,
  SPATIAL,           // one time: the coefficient row and the z-statistics row
  SPATIAL_PARTIALS,  // one time: the partials row and its z-statistics row
  // The permutation tests, after the tables of their analysis: the summaries
  // of the permutation distribution of every coefficient and partial, laid out
  // like the tables they test. A table with a heading begins with the number
  // of permutations and the seed.
  SPACE_TIME_PERMUTATION,
  SPACE_TIME_PARTIALS_PERMUTATION,
  SPATIAL_PERMUTATION,           // one time: the coefficients' summaries
  SPATIAL_PARTIALS_PERMUTATION,  // one time: the partials' summaries
};

// The analysis a table belongs to.
enum class Analysis { ASPATIAL, ASPATIAL_DIFFERENCED, SPACE_TIME, SPATIAL };
Analysis analysis_of(Table table);
// "aspatial", "aspatial_differenced", "space_time", "spatial".
const char* analysis_name(Analysis analysis);

enum class Statistic {
  MEAN,
  VARIANCE,
  VARIANCE_MEAN_RATIO,
  SUM_OF_SQUARES,
  // Of an aspatial row: the number of present cells of the time, over which
  // its statistics are formed.
  PRESENT_CELLS,
  GRAND_MEAN,
  GRAND_VARIANCE,
  TRACE_ACTUAL,
  TRACE_EXPECTED,
  COEFFICIENT,
  Z,
  PARTIAL,
  PARTIAL_Z,
  PERMUTATIONS,  // the number of permutations of the tests
  SEED,          // the seed of their random streams
  // Of a coefficient: the pseudo p-value two-sided about the permutation
  // mean, the mean and standard deviation of the permuted values, (observed -
  // mean) / sd, their 2.5 % and 97.5 % quantiles; the one-sided p-values; the
  // permutations that could form the value (where not all could); the
  // two-sided p-value adjusted over the lags of its table and time by Holm's
  // and by Benjamini and Hochberg's procedure.
  P_SIM,
  PERM_MEAN,
  PERM_SD,
  Z_SIM,
  PERM_Q025,
  PERM_Q975,
  P_GREATER,
  P_LESS,
  N_FORMED,
  P_HOLM,
  P_FDR,
  // The same of a partial.
  PARTIAL_P_SIM,
  PARTIAL_PERM_MEAN,
  PARTIAL_PERM_SD,
  PARTIAL_Z_SIM,
  PARTIAL_PERM_Q025,
  PARTIAL_PERM_Q975,
  PARTIAL_P_GREATER,
  PARTIAL_P_LESS,
  PARTIAL_N_FORMED,
  PARTIAL_P_HOLM,
  PARTIAL_P_FDR,
  // The global test of a permutation table and time (no lag): the p-value of
  // the largest |z_sim| over its lags.
  P_GLOBAL,
  PARTIAL_P_GLOBAL,
  // Of the partials of a table and time (no lag): the condition number of
  // their correlation matrix, given only where it is so large that rounding
  // may change the printed digits of the partials.
  PARTIAL_CONDITION,
};
// "mean", "variance", "variance_mean_ratio", "sum_of_squares",
// "present_cells", ..., "partial_z", "permutations",
// "seed", "p_sim", "perm_mean", "perm_sd", "z_sim", "perm_q025", "perm_q975",
// "p_greater", "p_less", "n_formed", "p_holm", "p_fdr", the same eleven with
// "partial_" before them, "p_global", "partial_p_global", "partial_condition".
const char* statistic_name(Statistic statistic);

// Where a number stands. A row is given by the place of its values without the
// column (spatial_lag -1); the aspatial rows hold one value of each statistic.
struct Place {
  Table table;
  Statistic statistic;
  int time = 0;          // sample time (the label of an aspatial row); 0 where none
  int temporal_lag = 0;  // row of a space-time table; 0 where none
  int spatial_lag = -1;  // column of a coefficient table; -1 where none
};

// A receiver of the tables of a run, piece by piece.
class TableConsumer {
 public:
  virtual ~TableConsumer() = default;
  // A table begins (its title and heading); `time` for the per-time tables.
  virtual void begin_table(Table table, int time) = 0;
  virtual void begin_row(const Place& row) = 0;
  virtual void value(const Place& place, long double value) = 0;
  virtual void end_row(const Place& row) = 0;
  // A table ends (its closing block and the pause after it).
  virtual void end_table(Table table, int time) = 0;
  // A time whose lattice does not vary: its table is not computed.
  virtual void no_variation(Table table, int time) = 0;
  // Every table of the analysis has been written.
  virtual void end_analysis(Analysis analysis) = 0;
  // A run begins (before its first table) and ends (after its last table). A
  // run stopped by a fault or a fatal message never ends.
  virtual void begin_run(const RunDescription&) {}
  virtual void end_run() {}
  // The partials of `place`'s table and time are ill-conditioned: their
  // correlation matrix has condition number `condition`, so that rounding may
  // change their printed digits (place.statistic is PARTIAL_CONDITION).
  virtual void ill_conditioned(const Place&, long double) {}
};

class TableWriter {
 public:
  // Consumers receive every piece in the order they were added.
  void add(TableConsumer& consumer) { consumers_.push_back(&consumer); }
  void remove(TableConsumer& consumer);

  void begin_table(Table table, int time = 0);
  void begin_row(const Place& row);
  void value(const Place& place, long double value);
  void end_row(const Place& row);
  void end_table(Table table, int time = 0);
  void no_variation(Table table, int time);
  void end_analysis(Analysis analysis);
  void begin_run(const RunDescription& run);
  void end_run();
  void ill_conditioned(const Place& place, long double condition);

 private:
  std::vector<TableConsumer*> consumers_;
};

}  // namespace varnock
