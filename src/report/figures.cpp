#include "report/figures.h"

#include <filesystem>
#include <system_error>

#include "report/correlogram_figures.h"
#include "report/figure_files.h"
#include "report/lattice_map_figure.h"
#include "report/z_heat_map_figure.h"

namespace varnock {
namespace {

constexpr const char* FIGURE_NAMES[] = {"lattice_maps", "spatial_correlograms",
                                        "space_time_coefficients", "space_time_partials",
                                        "space_time_z"};
constexpr const char* FIGURE_EXTENSIONS[] = {".png", ".svg", ".pdf"};

}  // namespace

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
  if (i == 3 || i >= entry.size() || entry[i] != '_') return false;
  const std::string_view rest = entry.substr(i + 1);
  for (const char* name : FIGURE_NAMES) {
    for (const char* extension : FIGURE_EXTENSIONS)
      if (rest == std::string(name) + extension) return true;
  }
  return false;
}

std::vector<std::string> write_figures(const FigureModel& model, const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) throw FigureError("cannot make the directory " + directory + ": " + error.message());
  const std::string base =
      (std::filesystem::path(directory) / ("run" + std::to_string(model.run) + "_")).string();

  std::vector<std::string> written;
  auto add = [&](const std::string& name, PageSize page, const DrawFigure& draw) {
    for (std::string& path : write_figure_files(base + name, page, draw))
      written.push_back(std::move(path));
  };
  if (!model.lattices.empty()) {
    const PageSize page = lattice_maps_page(model);
    add("lattice_maps", page, [&](cairo_t* cr) { draw_lattice_maps(cr, page, model); });
  }
  if (model.analysis == Analysis::SPATIAL) {
    const PageSize page = spatial_correlograms_page(model);
    add("spatial_correlograms", page,
        [&](cairo_t* cr) { draw_spatial_correlograms(cr, page, model); });
  } else {
    const PageSize page = space_time_page(model);
    add("space_time_coefficients", page,
        [&](cairo_t* cr) { draw_space_time_profiles(cr, page, model, false); });
    add("space_time_partials", page,
        [&](cairo_t* cr) { draw_space_time_profiles(cr, page, model, true); });
    const PageSize z_page = z_heat_map_page(model);
    add("space_time_z", z_page, [&](cairo_t* cr) { draw_z_heat_maps(cr, z_page, model); });
  }
  return written;
}

}  // namespace varnock
