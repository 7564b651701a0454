// The figure collector: the consumer of the table writer that keeps every
// coefficient, partial and z-statistic of a run in a figure model, so that the
// figures show exactly the numbers of the report. After the analysis it adds
// the analysed lattices from the scratch file.
#pragma once

#include <vector>

#include "base/table_writer.h"
#include "data/lattice_series.h"
#include "report/figure_model.h"

namespace varnock {

struct DataState;
struct LatticeState;
struct ParameterSet;
struct ProgramBase;
struct WeightState;

class FigureCollector : public TableConsumer {
 public:
  // `run` and `data` are the run's, read at the start of every run.
  FigureCollector(const ProgramBase& run, const DataState& data) : run_(run), data_(data) {}

  // A run begins (its parameters reconciled, its data not yet read): a new
  // model with the run's number, id and parameters (the caption's), the title
  // and the data file's name. Reads IN_FILE, PROBLEM, ROWS, COLUMNS,
  // MAX_SPACE_LAG, MAX_TEMP_LAG, TEMP_DIFF.
  void begin_run(const RunDescription& run) override;

  void begin_table(Table, int) override {}
  void begin_row(const Place&) override {}
  void value(const Place& place, long double value) override;
  void end_row(const Place&) override {}
  void end_table(Table, int) override {}
  void no_variation(Table table, int time) override;
  void end_analysis(Analysis) override {}

  // After the analysis of a run: the lattice of every analysed time t = 1 ..
  // TIME from the series, and the barriers (strengths other than 1 between
  // columns) when barrier effects are on.
  // Reads COLUMNS, TIME, BARRIER of `run`, SERIES of `s`, BAR_STRENGTH of `w`.
  void add_lattices(const ParameterSet& run, const LatticeState& s, const WeightState& w);

  // The lattice maps' images of times 1 .. `times` of the analysed `series`,
  // one time at a time, each at no more pixels than its map can show on the
  // page (lattice_map_images.h), and the barriers between columns. The times
  // are shared among `threads` threads; each image is the same for any number.
  void add_lattices(const LatticeSeries& series, int times, std::vector<Barrier> barriers,
                    int threads = 1);

  // The model of the run whose tables were written last.
  FigureModel& model() { return model_; }
  const FigureModel& model() const { return model_; }

 private:
  const ProgramBase& run_;
  const DataState& data_;
  FigureModel model_;
};

}  // namespace varnock
