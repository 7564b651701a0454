// The program-wide state: one Program holds every program-wide variable under
// its own name, grouped by subsystem, so that procedures read `p.ROWS`,
// `p.LATTICE1`, `p.RP` as the program's design names them.
#pragma once

#include "data/data_matrix_file.h"
#include "data/lattice.h"
#include "neighbours/weights.h"
#include "run/keyboard.h"
#include "run/parameters.h"
#include "run/report_channels.h"
#include "run/text.h"
#include "spacetime/matrix.h"

namespace varnock {

class Console;

// The run driver's own variables.
struct DriverState {
  Text<50> FILENAME;  // data matrix file, as typed
  Text<20> NAMOUT;    // results file, as typed
  DataMatrixFile IN_FILE;
  char REPLFILE = '\0';  // answer to the append question
  char ANOTHER = '\0';   // answer to "Another run? (Y/N)"
  bool FIRST_TIME = true;
  MESS MESSAGE;
};

struct Program : ParameterSet,
                 DriverState,
                 ReportChannels,
                 LatticeState,
                 WeightState,
                 CorrelationState {
  explicit Program(Console& c) : console(&c), keyboard(c) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Console* console;
  Keyboard keyboard;
};

}  // namespace varnock
