// The distance that a spatial lag stands for on a lattice of cells of a given
// width (along a row) and height (down a column), in the cells' own units.
#pragma once

#include "neighbours/proximity_patterns.h"

namespace varnock {

// The distance of lag `lag` (>= 0) of `pattern`, cells `width` x `height`:
//   lag 0: 0;
//   rook, queen, square: their lag-l cells lie on the ring l cells away
//     (the larger of the row and column steps is l): l x the cell size, and
//     where the cells are not square l x (width + height) / 2, the mean
//     distance of the ring's four cells straight across and straight down;
//   bishop: l x the cell's diagonal, sqrt(width^2 + height^2);
//   across rows: l x width; down rows: l x height;
//   Besag, whose lags are fixed cell sets: the mean distance from the centre
//     of the lag's cells (lag 5: four cells 3 across or down and four 2 + 2
//     diagonally), and 0 for a lag with no cells.
double lag_distance(const ProximityPattern& pattern, int lag, double width, double height);

}  // namespace varnock
