#include "run/run_figures.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/console.h"
#include "base/file_system.h"
#include "base/exit_status.h"
#include "report/figure_error.h"
#include "report/figures.h"
#include "run/output_plan.h"
#include "run/program.h"

namespace varnock {

namespace {

// The figure files of this run checked against the program's other files: a
// data or results file named like a figure is never replaced by one.
void check_figure_names(const Program& p, int run) {
  const std::string& scratch = p.TEMP_FILE1.name();
  const std::size_t slash = scratch.rfind('/');
  OutputPlan files(slash == std::string::npos ? "." : scratch.substr(0, slash));
  files.add_input("the data matrix file", p.IN_FILE.name());
  if (p.NAMOUT != "-") files.add_input("the results file", p.NAMOUT);
  if (p.CSV_TABLE != nullptr && p.CSV_TABLE->output().target().kind !=
                                    OutputTarget::Kind::STANDARD_OUTPUT) {
    files.add_input("the CSV file", p.CSV_TABLE->output().name());
  }
  files.plan_figures("--plot", p.PLOT_DIR, run);
}

}  // namespace

void write_run_figures(Program& p) {
  FigureModel& model = p.FIGURES.model();
  p.FIGURES.add_lattices(p);
  try {
    check_figure_names(p, model.run);
  } catch (const OutputRefusal& refusal) {
    const std::string line = "Figures not written: " + refusal.message;
    p.console->write(line + "\n");
    if (p.message_copy) p.message_copy(line, false);
    p.FIGURES_FAILED = refusal.status;
    return;
  }
  try {
    const auto files = write_figures(model, p.PLOT_DIR);
    p.console->write("Figures of run " + std::to_string(model.run) + " written to " + p.PLOT_DIR +
                     " (" + std::to_string(files.size()) + " files).\n");
  } catch (const FigureError& e) {
    const std::string line = std::string("Figures not written: ") + e.what();
    p.console->write(line + "\n");
    if (p.message_copy) p.message_copy(line, false);
    p.FIGURES_FAILED = e.in_use() ? EXIT_IN_USE : EXIT_CANNOT_WRITE;
  }
}

bool is_a_figure_file(const std::string& directory, const std::string& name) {
  if (directory.empty() || name.empty()) return false;
  const std::string path = resolved_link(name);
  const std::size_t slash = path.rfind('/');
  const std::string entry = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string parent =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return is_figure_file_name(entry) && same_file(parent, directory);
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
