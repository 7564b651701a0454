// The lattice maps: the analysed data of every time (after transformation and
// differencing) as small multiples on one sequential colour scale with its
// colour bar, row and column numbers on the axes, barriers between columns
// drawn as heavy lines.
#pragma once

#include "report/figure_files.h"
#include "report/figure_model.h"

namespace varnock {

// Needs lattices in the model.
PageSize lattice_maps_page(const FigureModel& model);
void draw_lattice_maps(cairo_t* cr, PageSize page, const FigureModel& model);

}  // namespace varnock
