/*
 * Names the files that a run's figures can have, recognises such names, and writes the figures
 * through a module loaded at run time. write_figures loads the module on its first call and keeps
 * the entry for later ones. Errors come back from the module as plain fields and are thrown again
 * here as FigureError.
 */
#include "report/figures.h"

#include <filesystem>
#include <system_error>

#include <dlfcn.h>

#include "report/figure_drawing.h"
#include "report/figure_error.h"

namespace varnock {
namespace {

// These names have to agree with those that draw_figures gives its figures; one added there alone
// would be neither listed nor recognised here.
constexpr const char* FIGURE_NAMES[] = {"lattice_maps", "spatial_correlograms",
                                        "space_time_coefficients", "space_time_partials",
                                        "space_time_z"};
constexpr const char* FIGURE_EXTENSIONS[] = {".png", ".svg", ".pdf"};

}  // namespace

// Lists every name the run could use, five figures in three formats, whether or not the files
// exist or the analysis draws them.
std::vector<std::string> figure_file_names(const std::string& directory, int run) {
  std::vector<std::string> names;
  const std::filesystem::path base(directory);
  for (const char* name : FIGURE_NAMES) {
    for (const char* extension : FIGURE_EXTENSIONS)
      names.push_back(
          (base / ("run" + std::to_string(run) + "_" + name + extension)).string());
  }
  return names;
}

bool is_figure_file_name(std::string_view entry) {
  if (entry.rfind("run", 0) != 0) return false;
  std::size_t i = 3;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9')
    ++i;
  // At least one digit and then an underscore have to follow "run": "run12_space_time_z.pdf"
  // passes, "run_space_time_z.pdf" does not. The rest must match a name and extension in full.
  if (i == 3 || i >= entry.size() || entry[i] != '_') return false;
  const std::string_view rest = entry.substr(i + 1);
  for (const char* name : FIGURE_NAMES) {
    for (const char* extension : FIGURE_EXTENSIONS)
      if (rest == std::string(name) + extension) return true;
  }
  return false;
}

std::vector<std::string> write_figures(const FigureModel& model, const std::string& directory) {
  // cairo and the libraries it brings (fonts, images, X) are loaded with the
  // figures module when figures are first drawn, not at every start.
  static std::string failure;
  // The initializer runs once in the process, so a failed load is not tried again and later calls
  // throw the same message. `failure` is declared before it because the initializer writes to it.
  // The handle is not closed, which keeps the entry's address valid.
  static const DrawFiguresEntry draw = [] {
    const std::string module = figures_module_path();
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle != nullptr ? dlsym(handle, DRAW_FIGURES_ENTRY) : nullptr;
    if (entry == nullptr) {
      // dlerror tells of the latest failure, be it of dlopen or of dlsym, so it is asked before
      // any other call of that family.
      const char* why = dlerror();
      failure = "the figures module cannot be loaded (" + std::string(why ? why : module) + ")";
    }
    return reinterpret_cast<DrawFiguresEntry>(entry);
  }();
  if (draw == nullptr) throw FigureError(failure);
  DrawnFigures drawn;
  draw(model, directory, drawn);
  // The error text is what marks a failure, and in_use is passed on so that the caller can still
  // tell a held lock from other causes.
  if (!drawn.error.empty()) throw FigureError(drawn.error, drawn.in_use);
  return drawn.written;
}

std::string figures_module_path() {
  // Beside the program in the build tree; installed, in its own directory
  // under the library directory, found from the program's directory.
  std::error_code error;
  // The link leads to the running program itself, so the search does not depend on the working
  // directory; only when it cannot be read is that directory used instead.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path here = error ? std::filesystem::path(".") : program.parent_path();
  const std::filesystem::path beside = here / FIGURES_MODULE_NAME;
  if (std::filesystem::exists(beside, error)) return beside.string();
  // The installed path is returned without a test that it exists; a module absent there shows up
  // as a failed dlopen in write_figures.
  return (here / VARNOCK_FIGURES_MODULE_FROM_BINDIR / FIGURES_MODULE_NAME).lexically_normal().string();
}

}  // namespace varnock
