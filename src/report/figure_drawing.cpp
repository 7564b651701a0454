/*
 * Draws the figures of one run and collects the paths of the files written for them. A spatial
 * analysis gives one figure of correlograms, the other analysis gives three space-time figures,
 * and lattice maps come first when the model has lattices. Each page size is worked out from the
 * model before its figure is drawn and written through write_figure_files. The C entry at the end
 * turns a thrown error into fields of the result.
 */
#include "report/figure_drawing.h"

#include <filesystem>
#include <system_error>

#include "report/correlogram_figures.h"
#include "report/figure_files.h"
#include "report/lattice_map_figure.h"
#include "report/z_heat_map_figure.h"

namespace varnock {

std::vector<std::string> draw_figures(const FigureModel& model, const std::string& directory) {
  std::error_code error;
  // A directory that is already there is no error here, so a run can write its figures into an
  // existing one.
  std::filesystem::create_directories(directory, error);
  if (error) throw FigureError("cannot make the directory " + directory + ": " + error.message());
  // The base ends in an underscore so that the figure's name can follow directly: directory "out"
  // and run 3 give "out/run3_", then "out/run3_lattice_maps.png".
  const std::string base =
      (std::filesystem::path(directory) / ("run" + std::to_string(model.run) + "_")).string();

  std::vector<std::string> written;
  auto add = [&](const std::string& name, PageSize page, const DrawFigure& draw) {
    for (std::string& path : write_figure_files(base + name, page, draw, model.settings.formats))
      written.push_back(std::move(path));
  };
  if (!model.lattices.empty()) {
    const PageSize page = lattice_maps_page(model);
    // The lambda may hold the page and the model by reference because write_figure_files calls it
    // before returning and keeps no copy.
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

// The module's one entry, looked up by name by write_figures: nothing thrown
// crosses it.
extern "C" __attribute__((visibility("default"))) void varnock_draw_figures(
    const varnock::FigureModel& model, const std::string& directory,
    varnock::DrawnFigures& drawn) {
  try {
    // The list is assigned only when every figure succeeded; after a throw it stays as the caller
    // passed it, though files written earlier remain on disk.
    drawn.written = varnock::draw_figures(model, directory);
  } catch (const varnock::FigureError& e) {
    drawn.error = e.what();
    drawn.in_use = e.in_use();
  } catch (const std::exception& e) {
    drawn.error = e.what();
  }
}
