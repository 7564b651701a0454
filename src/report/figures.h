// The figures of a run, each as PNG (150 dpi), SVG and PDF, named by the run
// number and the figure:
//   run<N>_lattice_maps               the analysed data (when the model has it)
//   run<N>_spatial_correlograms       purely spatial runs
//   run<N>_space_time_coefficients    space-time runs
//   run<N>_space_time_partials
//   run<N>_space_time_z
#pragma once

#include <string>
#include <vector>

#include "report/figure_model.h"

namespace varnock {

// Writes the figures of `model` into `directory`, which is made when it is
// missing, and returns the paths written. Throws FigureError when a directory
// or a file cannot be written.
std::vector<std::string> write_figures(const FigureModel& model, const std::string& directory);

}  // namespace varnock
