#include "run/run_figures.h"

#include <string>

#include "base/console.h"
#include "report/figure_files.h"
#include "report/figures.h"
#include "run/program.h"

namespace varnock {

void write_run_figures(Program& p) {
  FigureModel& model = p.FIGURES.model();
  p.FIGURES.add_lattices(p);
  try {
    const auto files = write_figures(model, p.PLOT_DIR);
    p.console->write("Figures of run " + std::to_string(model.run) + " written to " + p.PLOT_DIR +
                     " (" + std::to_string(files.size()) + " files).\n");
  } catch (const FigureError& e) {
    const std::string line = std::string("Figures not written: ") + e.what();
    p.console->write(line + "\n");
    if (p.message_copy) p.message_copy(line, false);
    p.FIGURES_FAILED = true;
  }
}

}  // namespace varnock
