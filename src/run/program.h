// The whole program-wide state: the state of every layer below (parameters,
// channels, lattices, weights, RP) and the run driver's own variables, with
// the text report and the figure collector attached to the table writer.
#pragma once

#include <string>

#include "base/text.h"
#include "report/figure_collector.h"
#include "report/text_report.h"
#include "spacetime/analysis_program.h"

namespace varnock {

class Console;

// The run driver's own variables.
struct DriverState {
  Text<50> FILENAME;  // data matrix file, as typed
  Text<20> NAMOUT;    // results file, as typed
  char REPLFILE = '\0';  // answer to the append question
  char ANOTHER = '\0';   // answer to "Another run? (Y/N)"
  int RUN_NUMBER = 0;    // of the run under way, counting from 1
  std::string PLOT_DIR;  // figures after every run go here; none when empty
};

struct Program : AnalysisProgram, DriverState {
  explicit Program(Console& c) : AnalysisProgram(c), TEXT_REPORT(*this), FIGURES(*this) {
    TABLES.add(TEXT_REPORT);
    TABLES.add(FIGURES);
  }

  TextReport TEXT_REPORT;
  FigureCollector FIGURES;
};

}  // namespace varnock
