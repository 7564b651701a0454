#include "neighbours/weights.h"

#include <string>

#include "base/console.h"
#include "base/messages.h"
#include "base/notation.h"
#include "neighbours/neighbour_program.h"
#include "base/runtime_error.h"

namespace varnock {

void SELECT_WEIGHT(NeighbourProgram& p) {
  ProcedureScope scope("SELECT_WEIGHT");
  // Spatial differencing reads the lag-1 weight even when the run's spatial lag
  // order is 0, so that weight is set too.
  const int top = (p.SPACE_DIFF && p.MAX_SPACE_LAG == 0) ? 1 : p.MAX_SPACE_LAG;
  switch (p.WT_CHOICE) {
    case 1:
      for (int k = 0; k <= top; ++k)
        p.WEIGHT[k] = 1.0L;
      break;
    case 2:
      p.WEIGHT[0] = 1.0L;
      for (int k = 1; k <= top; ++k)
        p.WEIGHT[k] = 1.0L / k;
      break;
    case 3:
      p.WEIGHT[0] = 1.0L;
      for (int k = 1; k <= top; ++k)
        p.WEIGHT[k] = 1.0L / (k * k);
      break;
    case 4:
      p.console->clear_screen();
      p.console->write("Enter weights from 0 to " + integer(top, 0) + ", separated by spaces.\n");
      for (int k = 0; k <= top; ++k)
        p.WEIGHT[k] = p.keyboard.read_real();
      p.keyboard.discard_line();
      break;
    default:
      p.MESSAGE = "Value for weighting code is not a valid option.";
      ERROR_MESSAGE(p, p.MESSAGE, true);
  }

  if (p.BARRIER) {
    p.console->clear_screen();
    p.console->write("Enter barrier strength for all lattice columns (1 to " +
                     integer(p.COLUMNS, 0) + ")\n");
    p.console->write("Separate values with spaces.\n");
    for (int k = 1; k <= p.COLUMNS; ++k)
      p.BAR_STRENGTH[k] = p.keyboard.read_real();
    p.keyboard.discard_line();
  } else {
    for (int k = 1; k <= p.COLUMNS; ++k)
      p.BAR_STRENGTH[k] = 1.0L;
  }
}

const char* weighting_scheme_name(int choice) {
  switch (choice) {
    case 1:
      return "binary";
    case 2:
      return "inverse of lag distance";
    case 3:
      return "inverse of squared lag distance";
    case 4:
      return "supplied by user";
  }
  return "";
}

}  // namespace varnock
