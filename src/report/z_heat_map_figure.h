// The heat maps of a space-time run's z-statistics: temporal lag order by
// spatial lag order, one map for the coefficients and one for the partials, on
// one diverging colour scale, each cell with its value, the cells beyond 1.96
// in absolute value outlined.
#pragma once

#include "report/figure_files.h"
#include "report/figure_model.h"

namespace varnock {

PageSize z_heat_map_page(const FigureModel& model);
void draw_z_heat_maps(cairo_t* cr, PageSize page, const FigureModel& model);

}  // namespace varnock
