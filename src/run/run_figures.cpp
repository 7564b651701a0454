#include "run/run_figures.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/suggestion.h"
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

void write_run_figures(Program& p, bool lattice_maps) {
  FigureModel& model = p.FIGURES.model();
  if (lattice_maps) p.FIGURES.add_lattices(p, p, p);
  try {
    check_figure_names(p, model.run);
  } catch (const OutputRefusal& refusal) {
    const std::string line = "Figures not written: " + refusal.message;
    p.console->write(line + "\n");
    if (p.message_copy) p.message_copy(line, false);
    p.FIGURES_FAILED = refusal.status;
    return;
  }
  model.settings = p.FIGURE_SETTINGS;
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

FigureSettings figure_settings(const GivenValue& format, const GivenValue& map_scale) {
  FigureSettings settings;
  if (format.given()) {
    const std::vector<std::string> known = {"png", "svg", "pdf"};
    std::vector<bool> wanted(known.size(), false);
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = format.text.find(',', start);
      const std::string item = format.text.substr(start, comma - start);
      std::size_t k = 0;
      while (k < known.size() && !same_ignoring_case(item, known[k]))
        ++k;
      if (k == known.size()) {
        throw BatchInputError{format.where + ": \"" + item +
                              "\" is not a figure format; use png, svg or pdf, separated by "
                              "commas" +
                              did_you_mean(item, known)};
      }
      wanted[k] = true;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    settings.formats.clear();
    for (std::size_t k = 0; k < known.size(); ++k)
      if (wanted[k]) settings.formats.push_back(known[k]);
  }
  if (map_scale.given()) {
    if (same_ignoring_case(map_scale.text, "common")) {
      settings.map_scale_per_time = false;
    } else if (!same_ignoring_case(map_scale.text, "per-time")) {
      throw BatchInputError{map_scale.where + ": \"" + map_scale.text +
                            "\" is not a map scale; use common or per-time" +
                            did_you_mean(map_scale.text, {"common", "per-time"})};
    }
  }
  return settings;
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
