// The neighbour enumeration: which cells are the neighbours of a cell at a
// spatial lag under the proximity pattern MASK.
#pragma once

#include <cstdint>

#include "base/profile.h"
#include "base/parameters.h"

namespace varnock {

struct NeighbourProgram;

// SUM: the weighted sum of the values of the neighbours of (R1, C1) at LAG that
// lie inside the lattice, from LATTICE1 when ONE, else LATTICE2; each value is
// multiplied by TOTAL_BARRIER of its column (barriers on) and WEIGHT[LAG], in
// the pattern's visiting order. COUNT: their number. LAG 0 gives the centre
// cell itself, unweighted, COUNT 1.
// Reads MASK, ROWS, COLUMNS, BARRIER, WEIGHT, BAR_STRENGTH, LATTICE1/2.
void CHECK_NEIGHBORS(const NeighbourProgram& p, std::int16_t LAG, std::int16_t R1, std::int16_t C1, bool ONE,
                     REAL& SUM, std::int16_t& COUNT);

// The number of neighbours of (r, c) at `lag` inside a rows x columns lattice
// under `mask` (no values read). Used to check the parameters before a run.
int neighbour_count(MASK_TYPE mask, int rows, int columns, int lag, int r, int c);

// True when some cell of the lattice has a neighbour at `lag` (lag >= 1).
bool lag_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag);

// True when every cell of the lattice has a neighbour at `lag` (lag >= 1).
bool every_cell_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag);

}  // namespace varnock
