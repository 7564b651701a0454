#include "run/plot_command.h"

#include <cmath>
#include <vector>

#include "base/exit_status.h"

#include "base/profile.h"
#include "report/csv_figures.h"
#include "report/figure_error.h"
#include "report/figures.h"
#include "run/output_plan.h"

namespace varnock {
namespace {

// The panels of a model whose series hold no finite value (all inf or nan),
// named as their captions name them; a time without variation is drawn as
// such and is not one of them.
std::vector<std::string> panels_without_values(const FigureModel& model) {
  std::vector<std::string> panels;
  for (const LagProfile& profile : model.profiles) {
    if (model.analysis == Analysis::SPATIAL && !model.varies(profile.time)) continue;
    bool finite = false;
    for (const SeriesByName* family : {&profile.coefficients, &profile.partials}) {
      for (const auto& [name, series] : *family)
        for (double v : series)
          finite = finite || std::isfinite(v);
    }
    if (finite) continue;
    panels.push_back(model.analysis == Analysis::SPATIAL
                         ? "the panel of time " + std::to_string(profile.time)
                         : "temporal lag " + std::to_string(profile.temporal_lag));
  }
  return panels;
}

}  // namespace

int plot_from_csv(const std::string& csv, const std::string& directory, std::FILE* out,
                  std::FILE* errors, const FigureSettings& settings) {
  const std::string program = edition::PROGRAM_NAME;
  std::vector<FigureModel> models;
  try {
    models = read_csv_figures_file(csv);
  } catch (const CsvError& e) {
    // "line N: ..." follows the file's name after a comma, as in the batch
    // run's messages.
    const std::string what = e.what();
    const char* joint = what.rfind("line ", 0) == 0 ? ", " : ": ";
    std::fprintf(errors, "%s plot: \"%s\"%s%s\n", program.c_str(), csv.c_str(), joint,
                 what.c_str());
    return 2;
  }
  if (models.empty()) {
    std::fprintf(errors, "%s plot: \"%s\": no rows of the spatial or space-time analysis\n",
                 program.c_str(), csv.c_str());
    return 2;
  }
  // Every figure name is checked against the CSV read before any is written.
  try {
    OutputPlan files;
    files.add_input("the CSV file read", csv);
    for (const FigureModel& model : models)
      files.plan_figures("--out", directory, model.run);
  } catch (const OutputRefusal& refusal) {
    std::fprintf(errors, "%s plot: %s\n", program.c_str(), refusal.message.c_str());
    return refusal.status;
  }
  try {
    for (FigureModel& model : models) {
      model.settings = settings;
      const std::size_t files = write_figures(model, directory).size();
      std::fprintf(out, "run %d (%s): %zu files in %s\n", model.run, model.run_id.c_str(), files,
                   directory.c_str());
      for (const std::string& panel : panels_without_values(model))
        std::fprintf(out, "run %d: %s has no finite value to draw.\n", model.run, panel.c_str());
    }
  } catch (const FigureError& e) {
    std::fprintf(errors, "%s plot: %s\n", program.c_str(), e.what());
    return e.in_use() ? EXIT_IN_USE : EXIT_CANNOT_WRITE;
  }
  std::fprintf(out, "Lattice maps left out: %s.\n", models.front().lattice_note.c_str());
  return 0;
}

}  // namespace varnock
