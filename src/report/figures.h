// The figures of a run, each as PNG (150 dpi), SVG and PDF, named by the run
// number and the figure:
//   run<N>_lattice_maps               the analysed data (when the model has it)
//   run<N>_spatial_correlograms       purely spatial runs
//   run<N>_space_time_coefficients    space-time runs
//   run<N>_space_time_partials
//   run<N>_space_time_z
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/figure_error.h"
#include "report/figure_model.h"

namespace varnock {

// Writes the figures of `model` into `directory`, which is made when it is
// missing, and returns the paths written. Throws FigureError when a directory
// or a file cannot be written, or the figures module cannot be loaded (it is
// loaded at the first call; see figure_drawing.h).
std::vector<std::string> write_figures(const FigureModel& model, const std::string& directory);

// Where the figures module is looked for: beside the program, else in the
// installation's library directory.
std::string figures_module_path();

// Every file the figures of run `run` may be written to in `directory`: the
// five figures above as PNG, SVG and PDF.
std::vector<std::string> figure_file_names(const std::string& directory, int run);

// Whether `entry` (a name without its directory) is the name of a figure file
// of some run, such as "run12_space_time_z.pdf".
bool is_figure_file_name(std::string_view entry);

}  // namespace varnock
