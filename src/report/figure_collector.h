// The figure collector: the consumer of the table writer that keeps every
// coefficient, partial and z-statistic of a run in a figure model, so that the
// figures show exactly the numbers of the report. After the analysis it adds
// the analysed lattices from the scratch file.
#pragma once

#include "base/table_writer.h"
#include "report/figure_model.h"

namespace varnock {

struct AnalysisProgram;

class FigureCollector : public TableConsumer {
 public:
  explicit FigureCollector(const AnalysisProgram& p) : p_(p) {}

  // A run begins (its parameters reconciled, its data not yet read): a new
  // model, numbered one past the last as the tidy CSV numbers runs, with the
  // title, the data file's name and the caption parameters. Reads IN_FILE,
  // PROBLEM, ROWS, COLUMNS, MAX_TIME, MASK, WT_CHOICE, TRANSFORM_CODE,
  // ASYMPTOTE, MAX_SPACE_LAG, MAX_TEMP_LAG, TEMP_DIFF, SPACE_DIFF, BARRIER.
  void begin_run() override;

  void begin_table(Table, int) override {}
  void begin_row(const Place&) override {}
  void value(const Place& place, long double value) override;
  void end_row(const Place&) override {}
  void end_table(Table, int) override {}
  void no_variation(Table table, int time) override;
  void end_analysis(Analysis) override {}

  // After the analysis of a run: the lattice of every analysed time t = 1 ..
  // TIME from record t - 1 of TEMP_FILE1, and the barriers (strengths other
  // than 1 between columns) when barrier effects are on. Moves TEMP_FILE1's
  // position only. Reads ROWS, COLUMNS, TIME, BARRIER, BAR_STRENGTH.
  void add_lattices(AnalysisProgram& p);

  // The model of the run whose tables were written last.
  FigureModel& model() { return model_; }
  const FigureModel& model() const { return model_; }

 private:
  const AnalysisProgram& p_;
  FigureModel model_;
  int runs_ = 0;
};

// The caption pieces of the run's parameters. Reads the parameters named at
// begin_run().
std::vector<std::string> caption_parameters(const AnalysisProgram& p);

}  // namespace varnock
