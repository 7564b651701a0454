#include "base/table_writer.h"

#include <algorithm>

namespace varnock {

Analysis analysis_of(Table table) {
  switch (table) {
    case Table::ASPATIAL:
      return Analysis::ASPATIAL;
    case Table::ASPATIAL_DIFFERENCED:
      return Analysis::ASPATIAL_DIFFERENCED;
    case Table::TRACE_CHECK:
    case Table::SPACE_TIME_COEFFICIENTS:
    case Table::SPACE_TIME_Z:
    case Table::SPACE_TIME_PARTIALS:
    case Table::SPACE_TIME_PARTIALS_Z:
    case Table::SPACE_TIME_PERMUTATION:
    case Table::SPACE_TIME_PARTIALS_PERMUTATION:
      return Analysis::SPACE_TIME;
    case Table::SPATIAL:
    case Table::SPATIAL_PARTIALS:
    case Table::SPATIAL_PERMUTATION:
    case Table::SPATIAL_PARTIALS_PERMUTATION:
      return Analysis::SPATIAL;
  }
  return Analysis::SPATIAL;
}

const char* analysis_name(Analysis analysis) {
  switch (analysis) {
    case Analysis::ASPATIAL:
      return "aspatial";
    case Analysis::ASPATIAL_DIFFERENCED:
      return "aspatial_differenced";
    case Analysis::SPACE_TIME:
      return "space_time";
    case Analysis::SPATIAL:
      return "spatial";
  }
  return "";
}

const char* statistic_name(Statistic statistic) {
  switch (statistic) {
    case Statistic::MEAN:
      return "mean";
    case Statistic::VARIANCE:
      return "variance";
    case Statistic::VARIANCE_MEAN_RATIO:
      return "variance_mean_ratio";
    case Statistic::SUM_OF_SQUARES:
      return "sum_of_squares";
    case Statistic::PRESENT_CELLS:
      return "present_cells";
    case Statistic::GRAND_MEAN:
      return "grand_mean";
    case Statistic::GRAND_VARIANCE:
      return "grand_variance";
    case Statistic::TRACE_ACTUAL:
      return "trace_actual";
    case Statistic::TRACE_EXPECTED:
      return "trace_expected";
    case Statistic::COEFFICIENT:
      return "coefficient";
    case Statistic::Z:
      return "z";
    case Statistic::PARTIAL:
      return "partial";
    case Statistic::PARTIAL_Z:
      return "partial_z";
    case Statistic::PERMUTATIONS:
      return "permutations";
    case Statistic::SEED:
      return "seed";
    case Statistic::P_SIM:
      return "p_sim";
    case Statistic::PERM_MEAN:
      return "perm_mean";
    case Statistic::PERM_SD:
      return "perm_sd";
    case Statistic::Z_SIM:
      return "z_sim";
    case Statistic::PERM_Q025:
      return "perm_q025";
    case Statistic::PERM_Q975:
      return "perm_q975";
    case Statistic::P_GREATER:
      return "p_greater";
    case Statistic::P_LESS:
      return "p_less";
    case Statistic::N_FORMED:
      return "n_formed";
    case Statistic::P_HOLM:
      return "p_holm";
    case Statistic::P_FDR:
      return "p_fdr";
    case Statistic::PARTIAL_P_SIM:
      return "partial_p_sim";
    case Statistic::PARTIAL_PERM_MEAN:
      return "partial_perm_mean";
    case Statistic::PARTIAL_PERM_SD:
      return "partial_perm_sd";
    case Statistic::PARTIAL_Z_SIM:
      return "partial_z_sim";
    case Statistic::PARTIAL_PERM_Q025:
      return "partial_perm_q025";
    case Statistic::PARTIAL_PERM_Q975:
      return "partial_perm_q975";
    case Statistic::PARTIAL_P_GREATER:
      return "partial_p_greater";
    case Statistic::PARTIAL_P_LESS:
      return "partial_p_less";
    case Statistic::PARTIAL_N_FORMED:
      return "partial_n_formed";
    case Statistic::PARTIAL_P_HOLM:
      return "partial_p_holm";
    case Statistic::PARTIAL_P_FDR:
      return "partial_p_fdr";
    case Statistic::PARTIAL_CONDITION:
      return "partial_condition";
    case Statistic::PARTIAL_P_GLOBAL:
      return "partial_p_global";
    case Statistic::P_GLOBAL:
      return "p_global";
  }
  return "";
}

void TableWriter::remove(TableConsumer& consumer) {
  consumers_.erase(std::remove(consumers_.begin(), consumers_.end(), &consumer),
                   consumers_.end());
}

void TableWriter::begin_table(Table table, int time) {
  for (TableConsumer* c : consumers_)
    c->begin_table(table, time);
}

void TableWriter::begin_row(const Place& row) {
  for (TableConsumer* c : consumers_)
    c->begin_row(row);
}

void TableWriter::value(const Place& place, long double value) {
  for (TableConsumer* c : consumers_)
    c->value(place, value);
}

void TableWriter::end_row(const Place& row) {
  for (TableConsumer* c : consumers_)
    c->end_row(row);
}

void TableWriter::end_table(Table table, int time) {
  for (TableConsumer* c : consumers_)
    c->end_table(table, time);
}

void TableWriter::no_variation(Table table, int time) {
  for (TableConsumer* c : consumers_)
    c->no_variation(table, time);
}

void TableWriter::end_analysis(Analysis analysis) {
  for (TableConsumer* c : consumers_)
    c->end_analysis(analysis);
}

void TableWriter::begin_run(const RunDescription& run) {
  for (TableConsumer* c : consumers_)
    c->begin_run(run);
}

const std::string* RunDescription::find(const std::string& name) const {
  for (const RunParameter& p : parameters)
    if (p.name == name) return &p.value;
  return nullptr;
}

void TableWriter::end_run() {
  for (TableConsumer* c : consumers_)
    c->end_run();
}

void TableWriter::ill_conditioned(const Place& place, long double condition) {
  for (TableConsumer* c : consumers_)
    c->ill_conditioned(place, condition);
}

}  // namespace varnock
