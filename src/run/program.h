// The whole program-wide state of one program start: the small state structs
// of every layer below (the shared state of parameters and channels, the data
// preparation's, the lattices, the weights, the neighbours, the analyses'
// settings and RP, the permutation settings) and the run driver's own
// variables, with the text report and the figure collector attached to the
// table writer. The procedures below take the structs they read and write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/gram_pass.h"
#include "base/program_base.h"
#include "data/data_state.h"
#include "data/lattice.h"
#include "run/series_distribution.h"
#include "inference/inference_program.h"
#include "neighbours/neighbour_state.h"
#include "neighbours/weights.h"
#include "spacetime/analysis_inputs.h"
#include "spacetime/matrix.h"
#include "data/raster_file.h"
#include "report/csv_table.h"
#include "report/figure_collector.h"
#include "report/text_report.h"
#include "run/run_description.h"

namespace varnock {

class Console;

// The run driver's own variables.
struct DriverState {
  std::string FILENAME;  // data matrix file, as typed
  std::string NAMOUT;    // results file, as typed
  char REPLFILE = '\0';  // answer to the append question
  char ANOTHER = '\0';   // answer to "Another run? (Y/N)"
  std::string PLOT_DIR;  // figures after every run go here; none when empty
  FigureSettings FIGURE_SETTINGS;  // their formats and lattice-map scale
  // 0, or the exit status of figures that could not be written: 73
  // (EXIT_CANNOT_WRITE), 75 (EXIT_IN_USE) or 2 (a figure's name clashes).
  int FIGURES_FAILED = 0;
  // The gram pass of the binary64 analysis: null on this process's threads;
  // varnock-mpi's spreads it over the ranks of its job.
  const GramPass* GRAM_PASS = nullptr;
  // Where a binary64 run prepares its series and forms its sums: null in this
  // process; varnock-mpi's puts a band of rows on each rank of its job.
  const SeriesDistribution* DISTRIBUTION = nullptr;
  // The id of this program start (--run-id, or the start's time and process)
  // and the runs made so far: run n's id is "<START_ID>-<n>".
  std::string START_ID = default_start_id();
  int RUNS = 0;
  // The cell size of georeferenced raster data, for the CSV's parameter rows.
  RasterGeometry CELL_GEOMETRY;
  // The date of each time (from time 1) where the data give the times as
  // dates, for the CSV; empty otherwise.
  std::vector<std::string> TIME_DATES;
};

struct Program : ProgramBase,
                 DataState,
                 LatticeState,
                 WeightState,
                 NeighbourState,
                 CorrelationState,
                 AnalysisSettings,
                 PermutationSettings,
                 DriverState {
  explicit Program(Console& c) : ProgramBase(c), TEXT_REPORT(*this), FIGURES(*this, *this) {
    TABLES.add(TEXT_REPORT);
    TABLES.add(FIGURES);
  }

  // The scratch files first, then the channels.
  void close_files() override {
    TEMP_FILE1.close();
    TEMP_FILE2.close();
    ProgramBase::close_files();
  }

  // Every table of every later run also goes to the tidy CSV file `target`,
  // planned and checked by the front end, which claims CSV_TABLE->output().
  void write_csv_to(const OutputTarget& target) {
    CSV_TABLE = std::make_unique<CsvTable>(target);
    TABLES.add(*CSV_TABLE);
  }

  TextReport TEXT_REPORT;
  FigureCollector FIGURES;
  std::unique_ptr<CsvTable> CSV_TABLE;
};

}  // namespace varnock
