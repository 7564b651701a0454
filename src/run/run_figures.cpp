#include "run/run_figures.h"

#include <filesystem>
#include <string>
#include <system_error>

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

std::string unusable_figure_directory(const std::string& directory,
                                      const std::string& scratch_directory) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (directory.empty()) return "";
  // Every run makes the scratch files anew in their directory.
  const fs::path where = fs::weakly_canonical(fs::absolute(directory), error);
  for (const char* scratch : {"Temp1", "Temp2"}) {
    if (scratch_directory.empty()) break;
    if (where == fs::weakly_canonical(fs::absolute(fs::path(scratch_directory) / scratch), error)) {
      return "\"" + directory + "\" is a scratch file (Temp1, Temp2)";
    }
  }
  for (fs::path at = directory; !at.empty(); at = at.parent_path()) {
    if (fs::is_directory(at, error)) return "";
    if (fs::exists(at, error)) return "\"" + at.string() + "\" is not a directory";
    if (at == at.parent_path()) break;
  }
  return "";
}

}  // namespace varnock
