#include "neighbours/neighbours.h"

#include <cassert>

#include "neighbours/neighbour_program.h"
#include "neighbours/proximity_patterns.h"

namespace varnock {

void CHECK_NEIGHBORS(const NeighbourProgram& p, std::int16_t LAG, std::int16_t R1, std::int16_t C1,
                     bool ONE, REAL& SUM, std::int16_t& COUNT) {
  const SPACE& lattice = ONE ? p.LATTICE1.LAT1 : p.LATTICE2.LAT2;
  SUM = 0.0L;
  COUNT = 0;
  if (LAG == 0) {
    COUNT = 1;
    SUM = lattice(R1, C1);
    return;
  }
  Neighbour found[MAX_NEIGHBOURS];
  const int n = find_neighbours(p, LAG, R1, C1, found);
  for (int i = 0; i < n; ++i)
    add_neighbour(SUM, found[i].factor, lattice(found[i].ROW, found[i].COL));
  COUNT = static_cast<std::int16_t>(n);
}

int find_neighbours(const NeighbourProgram& p, int LAG, int R1, int C1,
                    Neighbour (&out)[MAX_NEIGHBOURS]) {
  // The attenuation between columns A and B: the product of the strengths of
  // every column boundary crossed.
  auto TOTAL_BARRIER = [&p](int A, int B) -> long double {
    int START, FIN;
    if (A > B) {
      START = B;
      FIN = A - 1;
    } else {
      START = A;
      FIN = B - 1;
    }
    REAL TOTAL = 1.0L;
    for (int INDEX = START; INDEX <= FIN; ++INDEX)
      TOTAL = TOTAL * p.BAR_STRENGTH[INDEX];
    return TOTAL;
  };

  // The visit step for one candidate cell.
  int COUNT = 0;
  auto BORDER = [&](int ROW, int COL) {
    if (ROW < 1 || ROW > p.ROWS || COL < 1 || COL > p.COLUMNS) return;
    REAL TBS = (p.BARRIER && COL != C1) ? TOTAL_BARRIER(COL, C1) : 1.0L;
    assert(COUNT < MAX_NEIGHBOURS);
    out[COUNT] = {TBS * p.WEIGHT[LAG], static_cast<std::int16_t>(ROW),
                  static_cast<std::int16_t>(COL)};
    ++COUNT;
  };

  for_each_candidate(pattern_of(p.MASK), LAG, R1, C1, BORDER);
  return COUNT;
}

int neighbour_count(MASK_TYPE mask, int rows, int columns, int lag, int r, int c) {
  int count = 0;
  for_each_candidate(pattern_of(mask), lag, r, c, [&](int row, int col) {
    if (row >= 1 && row <= rows && col >= 1 && col <= columns) ++count;
  });
  return count;
}

bool lag_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (neighbour_count(mask, rows, columns, lag, r, c) > 0) return true;
    }
  }
  return false;
}

bool every_cell_has_neighbour(MASK_TYPE mask, int rows, int columns, int lag) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (neighbour_count(mask, rows, columns, lag, r, c) == 0) return false;
    }
  }
  return true;
}

}  // namespace varnock
