// The neighbour enumeration: which cells are the neighbours of a cell at a
// spatial lag under the proximity pattern MASK.
#pragma once

#include <cstdint>

#include "base/profile.h"
#include "base/parameters.h"
#include "data/differencing.h"
#include "neighbours/neighbour_table.h"

namespace varnock {

struct LatticeState;
struct SPACE;
struct WeightState;

// The run's neighbour table from its pattern, lattice size, weights and
// barrier strengths, for lags 0 .. MAX_SPACE_LAG (and lag 1, which spatial
// differencing uses, when the order is 0); every cell present.
// Reads MASK, ROWS, COLUMNS, MAX_SPACE_LAG, BARRIER of `run` and WEIGHT,
// BAR_STRENGTH of `w`.
NeighbourTable build_neighbour_table(const ParameterSet& run, const WeightState& w);

// SUM: the weighted sum of the values of the neighbours of (R1, C1) at LAG that
// lie inside the lattice, from LATTICE1 when ONE, else LATTICE2; each value is
// multiplied by TOTAL_BARRIER of its column (barriers on) and WEIGHT[LAG], in
// the pattern's visiting order. COUNT: their number. LAG 0 gives the centre
// cell itself, unweighted, COUNT 1. The neighbours are those of `table`.
// Reads LATTICE1/2 of `lattices`.
void CHECK_NEIGHBORS(const NeighbourTable& table, const LatticeState& lattices, std::int16_t LAG,
                     std::int16_t R1, std::int16_t C1, bool ONE, REAL& SUM, std::int16_t& COUNT);

// The same sum over the values of one lattice.
void neighbour_sum(const NeighbourTable& table, const SPACE& lattice, std::int16_t LAG,
                   std::int16_t R1, std::int16_t C1, REAL& SUM, std::int16_t& COUNT);

// The lag-1 sums the differencing needs, over `table`, which must outlive
// the function returned.
LagOneSum lag_one_sum(const NeighbourTable& table);

// A neighbour inside the lattice and the factor its value is multiplied by:
// TBS * WEIGHT[LAG], with TBS the REAL attenuation between its column and the
// centre's (1 without barriers), the product taken in extended precision.
struct Neighbour {
  long double factor;
  std::int16_t ROW;
  std::int16_t COL;
};

// Most neighbours a cell can have: the ring of the square pattern at the
// spatial-lag limit, or the twelve Besag cells of lag 7.
inline constexpr int MAX_NEIGHBOURS =
    8 * edition::SPACE_LAG_LIMIT > 12 ? 8 * edition::SPACE_LAG_LIMIT : 12;

// Writes the neighbours of (R1, C1) at LAG (1 or more) inside the lattice to
// `out` in the pattern's visiting order and returns their number, the COUNT of
// CHECK_NEIGHBORS. Its factors are the ones CHECK_NEIGHBORS applies, formed
// here, in visiting order.
int find_neighbours(const NeighbourTable& table, int LAG, int R1, int C1,
                    Neighbour (&out)[MAX_NEIGHBOURS]);

// One step of a running neighbour sum: SUM := SUM + factor * v, evaluated in
// extended precision and rounded once, on the store into SUM. Every neighbour
// sum of the program is accumulated by this step, from SUM = 0, in visiting
// order.
inline void add_neighbour(REAL& SUM, long double factor, long double v) {
  SUM = SUM + factor * v;
}

// The number of neighbours of (r, c) at `lag` inside a rows x columns lattice
// under `mask` (no values read). Used to check the parameters before a run.
int neighbour_count(MASK_TYPE mask, int rows, int columns, int lag, int r, int c);

// True when some cell of the lattice has a neighbour at `lag` (lag >= 1).
bool lag_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag);

// True when every cell of the lattice has a neighbour at `lag` (lag >= 1).
bool every_cell_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag);

}  // namespace varnock
