// The lattice maps' images from a lattice series, one time at a time: for a
// lattice the page can show cell by cell, its values; for a larger one, the
// mean of the present cells of each block of cells, at no more pixels than
// the page can show. Nothing is copied but the image.
#pragma once

#include "data/lattice_series.h"
#include "report/figure_model.h"

namespace varnock {

// The image of `time` of `series` in rows x columns pixels (at most the
// series' rows and columns): pixel (i, j) holds the mean of the present cells
// (r, c) with pixel_of_cell(series rows, rows)[r] == i and likewise for the
// columns, NaN where none of them is present, and their count; `missing` is
// the time's missing cells. With the series' own rows and columns, the values
// themselves (NaN where missing) and no counts.
LatticeImage series_map_image(const LatticeSeries& series, int time, int rows, int columns);

}  // namespace varnock
