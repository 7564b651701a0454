// The whole program-wide state: the state of every layer below (parameters,
// channels, lattices, weights, RP, the permutation settings) and the run
// driver's own variables, with the text report and the figure collector
// attached to the table writer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/gram_pass.h"
#include "run/series_distribution.h"
#include "inference/inference_program.h"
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

struct Program : InferenceProgram, DriverState {
  explicit Program(Console& c) : InferenceProgram(c), TEXT_REPORT(*this), FIGURES(*this) {
    TABLES.add(TEXT_REPORT);
    TABLES.add(FIGURES);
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
