#include "neighbours/neighbours.h"

#include "neighbours/neighbour_program.h"

namespace varnock {
namespace {

// One Besag cell offset.
struct Offset {
  int row;
  int col;
};

// The Besag cell sets of lags 1 to 7, in visiting order. Lag 4 takes the eight
// knight's-move cells (two rows and one column, or one row and two columns),
// which no other lag visits.
constexpr Offset BESAG_1[] = {{+1, 0}, {-1, 0}, {0, +1}, {0, -1}};
constexpr Offset BESAG_2[] = {{+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}};
constexpr Offset BESAG_3[] = {{+2, 0}, {-2, 0}, {0, +2}, {0, -2}};
constexpr Offset BESAG_4[] = {{+2, +1}, {+2, -1}, {+1, +2}, {-1, +2},
                              {-2, +1}, {-2, -1}, {-1, -2}, {+1, -2}};
constexpr Offset BESAG_5[] = {{+3, 0},  {-3, 0},  {0, +3},  {0, -3},
                              {+2, +2}, {-2, +2}, {-2, -2}, {+2, -2}};
constexpr Offset BESAG_6[] = {{+3, +1}, {+3, -1}, {+1, +3}, {-1, +3},
                              {-3, +1}, {-3, -1}, {-1, -3}, {+1, -3}};
constexpr Offset BESAG_7[] = {{+4, 0},  {-4, 0},  {0, +4},  {0, -4},  {+3, +2}, {+3, -2},
                              {+2, +3}, {+2, -3}, {-2, +3}, {-2, -3}, {-3, +2}, {-3, -2}};

template <std::size_t N>
constexpr int count_of(const Offset (&)[N]) {
  return static_cast<int>(N);
}

// Calls visit(ROW, COL) for every candidate of `lag` (>= 1) around (r1, c1)
// under `mask`, in the pattern's visiting order; candidates may lie outside.
template <typename Visit>
void for_each_candidate(MASK_TYPE mask, int lag, int r1, int c1, Visit&& visit) {
  const int L = lag;
  auto besag = [&](const Offset* cells, int n) {
    for (int i = 0; i < n; ++i)
      visit(r1 + cells[i].row, c1 + cells[i].col);
  };
  switch (mask) {
    case ROOK:
      visit(r1 + L, c1);
      visit(r1 - L, c1);
      visit(r1, c1 + L);
      visit(r1, c1 - L);
      break;
    case BISHOP:
      visit(r1 + L, c1 + L);
      visit(r1 - L, c1 + L);
      visit(r1 - L, c1 - L);
      visit(r1 + L, c1 - L);
      break;
    case QUEEN:
      for_each_candidate(ROOK, lag, r1, c1, visit);
      for_each_candidate(BISHOP, lag, r1, c1, visit);
      break;
    case SQUARE:
      for (int CINC = -L; CINC <= L; ++CINC)
        visit(r1 + L, c1 + CINC);
      for (int CINC = -L; CINC <= L; ++CINC)
        visit(r1 - L, c1 + CINC);
      for (int RINC = -L + 1; RINC <= L - 1; ++RINC)
        visit(r1 + RINC, c1 + L);
      for (int RINC = -L + 1; RINC <= L - 1; ++RINC)
        visit(r1 + RINC, c1 - L);
      break;
    case X:
      visit(r1, c1 + L);
      visit(r1, c1 - L);
      break;
    case Y:
      visit(r1 + L, c1);
      visit(r1 - L, c1);
      break;
    case BESAG:
      switch (lag) {
        case 1:
          besag(BESAG_1, count_of(BESAG_1));
          break;
        case 2:
          besag(BESAG_2, count_of(BESAG_2));
          break;
        case 3:
          besag(BESAG_3, count_of(BESAG_3));
          break;
        case 4:
          besag(BESAG_4, count_of(BESAG_4));
          break;
        case 5:
          besag(BESAG_5, count_of(BESAG_5));
          break;
        case 6:
          besag(BESAG_6, count_of(BESAG_6));
          break;
        case 7:
          besag(BESAG_7, count_of(BESAG_7));
          break;
        default:
          break;  // no Besag cells beyond lag 7
      }
      break;
  }
}

}  // namespace

void CHECK_NEIGHBORS(const NeighbourProgram& p, std::int16_t LAG, std::int16_t R1, std::int16_t C1, bool ONE,
                     REAL& SUM, std::int16_t& COUNT) {
  const SPACE& lattice = ONE ? p.LATTICE1.LAT1 : p.LATTICE2.LAT2;
  SUM = 0.0L;
  COUNT = 0;
  if (LAG == 0) {
    COUNT = 1;
    SUM = lattice(R1, C1);
    return;
  }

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
  auto BORDER = [&](int ROW, int COL) {
    if (ROW < 1 || ROW > p.ROWS || COL < 1 || COL > p.COLUMNS) return;
    REAL TBS = (p.BARRIER && COL != C1) ? TOTAL_BARRIER(COL, C1) : 1.0L;
    SUM = SUM + (TBS * p.WEIGHT[LAG]) * lattice(ROW, COL);
    COUNT = static_cast<std::int16_t>(COUNT + 1);
  };

  for_each_candidate(p.MASK, LAG, R1, C1, BORDER);
}

int neighbour_count(MASK_TYPE mask, int rows, int columns, int lag, int r, int c) {
  int count = 0;
  for_each_candidate(mask, lag, r, c, [&](int row, int col) {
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
