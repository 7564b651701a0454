// The figures module: the drawing of the figures with cairo, built as a
// module of its own that write_figures loads when figures are first drawn, so
// that a start without figures does not load cairo and its libraries.
#pragma once

#include <string>
#include <vector>

#include "report/figure_model.h"

namespace varnock {

// What the module's entry reports: the files written, or why not.
struct DrawnFigures {
  std::vector<std::string> written;
  std::string error;  // empty when every figure was written
  bool in_use = false;
};

// The module's entry: draws the figures of `model` into `directory` (see
// write_figures) and reports in `drawn`. It throws nothing.
using DrawFiguresEntry = void (*)(const FigureModel& model, const std::string& directory,
                                  DrawnFigures& drawn);
inline constexpr const char* DRAW_FIGURES_ENTRY = "varnock_draw_figures";
inline constexpr const char* FIGURES_MODULE_NAME = "varnock-figures.so";

// The drawing itself, in the module. Throws FigureError.
std::vector<std::string> draw_figures(const FigureModel& model, const std::string& directory);

}  // namespace varnock
