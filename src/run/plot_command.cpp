#include "run/plot_command.h"

#include <vector>

#include "base/profile.h"
#include "report/csv_figures.h"
#include "report/figure_files.h"
#include "report/figures.h"

namespace varnock {

int plot_from_csv(const std::string& csv, const std::string& directory, std::FILE* out,
                  std::FILE* errors) {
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
  try {
    for (const FigureModel& model : models) {
      const std::size_t files = write_figures(model, directory).size();
      std::fprintf(out, "run %d (%s): %zu files in %s\n", model.run, model.run_id.c_str(), files,
                   directory.c_str());
    }
  } catch (const FigureError& e) {
    std::fprintf(errors, "%s plot: %s\n", program.c_str(), e.what());
    return 1;
  }
  std::fprintf(out, "Lattice maps left out: %s.\n", models.front().lattice_note.c_str());
  return 0;
}

}  // namespace varnock
