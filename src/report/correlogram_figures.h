// The correlograms: for the purely spatial analysis one panel per time with
// the coefficients and the partials against spatial lag order 1 .. L; for the
// space-time analysis the coefficients (or the partials) against spatial lag
// order 0 .. L, one line per temporal lag order. The only bands are null
// bands: where the model has them, the 2.5 to 97.5 % permutation envelopes;
// without permutations no band is drawn, and the caption says so.
#pragma once

#include "report/figure_files.h"
#include "report/figure_model.h"

namespace varnock {

// The statistics the correlograms read, besides coefficient, z, partial and
// partial_z: the permutation quantiles of the coefficients and of the partials.
inline constexpr const char* ENVELOPE_LOW = "perm_q025";
inline constexpr const char* ENVELOPE_HIGH = "perm_q975";
inline constexpr const char* PARTIAL_ENVELOPE_LOW = "partial_perm_q025";
inline constexpr const char* PARTIAL_ENVELOPE_HIGH = "partial_perm_q975";

// Page and drawing of the purely spatial panels.
PageSize spatial_correlograms_page(const FigureModel& model);
void draw_spatial_correlograms(cairo_t* cr, PageSize page, const FigureModel& model);

// Page and drawing of the space-time coefficients (`partials` false) or the
// space-time partials (`partials` true).
PageSize space_time_page(const FigureModel& model);
void draw_space_time_profiles(cairo_t* cr, PageSize page, const FigureModel& model, bool partials);

}  // namespace varnock
