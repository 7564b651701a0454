// The one neighbour table of a run: which cells are the neighbours of a cell at
// each spatial lag, and the factor each neighbour's value is multiplied by.
//
// It is built from the proximity pattern, the lattice's shape (rows and
// columns, run-time values of any size), the lag weights, the barrier strengths
// and the present cells, and it has two forms:
//
//  - the offset form, for a lattice of any size: per lag, the offsets (dr, dc)
//    of the pattern's candidates in CHECK_NEIGHBORS' visiting order, the lag's
//    weight, and the barrier product between two columns. A neighbour of
//    (r, c) at lag l is (r + dr, c + dc) for an offset of l where is_neighbour
//    holds; its factor is weight x barrier product. The binary64 analysis forms
//    its rings from this form (prefix sums over the square pattern's rings,
//    the few cells of the other patterns).
//  - the listed form, derived from it, for the classic analyses: per lag and
//    cell, the neighbours in visiting order with their factors and their count.
//    Its memory is cells x neighbours per lag, so it is meant for lattices of
//    the classic size.
//
// The in-lattice test (inside), the barrier product (barrier_product) and the
// cell number (cell_index) are written here once; every neighbour of the
// program is found through them.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/parameters.h"
#include "base/profile.h"
#include "neighbours/proximity_patterns.h"

namespace varnock {

// True when (row, col), numbered from 1, lies in a rows x columns lattice.
inline bool inside_lattice(int rows, int columns, int row, int col) {
  return row >= 1 && row <= rows && col >= 1 && col <= columns;
}

// What fixes the neighbours of a run and their factors.
struct NeighbourInputs {
  MASK_TYPE mask = ROOK;
  int rows = 0;     // at least 1
  int columns = 0;  // at least 1
  // weight[l], l = 0 .. max lag: the factor of every neighbour at lag l (the
  // run's WEIGHT, exactly as stored). The table's largest lag is
  // weight.size() - 1.
  std::vector<long double> weight;
  // Barrier effects: bar_strength[k] is the strength of the boundary between
  // columns k and k + 1, k = 1 .. columns - 1 (index 0 unused; more entries
  // are ignored). Without barriers every barrier product is 1.
  bool barrier = false;
  std::vector<long double> bar_strength;
  // present[(r - 1) * columns + (c - 1)] != 0 for a present cell; empty when
  // every cell is present. A missing cell is neither a centre nor a neighbour.
  std::vector<std::uint8_t> present;
};

class NeighbourTable {
 public:
  // A listed neighbour: its row and column (from 1) and its factor.
  struct Listed {
    std::int32_t row;
    std::int32_t col;
    long double factor;
  };

  NeighbourTable() = default;
  // Contract: rows, columns >= 1 and at least weight[0] is given. Forms the
  // offsets of every lag (no arithmetic on values, so no fault can arise);
  // its memory is the offsets and the inputs, whatever the lattice's size.
  explicit NeighbourTable(NeighbourInputs inputs);

  int rows() const { return in_.rows; }
  int columns() const { return in_.columns; }
  std::size_t cells() const { return static_cast<std::size_t>(in_.rows) * in_.columns; }
  int max_lag() const { return static_cast<int>(in_.weight.size()) - 1; }
  MASK_TYPE mask() const { return in_.mask; }
  const ProximityPattern& pattern() const { return pattern_of(in_.mask); }
  bool barrier() const { return in_.barrier; }
  bool all_present() const { return in_.present.empty(); }

  // The cells are numbered row after row from 0.
  std::size_t cell_index(int row, int col) const {
    return static_cast<std::size_t>(row - 1) * in_.columns + (col - 1);
  }

  // --- The offset form ---

  // The candidate offsets of `lag` (0 .. max_lag()) in visiting order; lag 0
  // is the cell itself, {0, 0}. A pattern with a fixed set of lags has none
  // beyond its last.
  std::span<const Offset> offsets(int lag) const {
    assert(lag >= 0 && lag <= max_lag());
    return {offset_.data() + offset_first_[lag], offset_.data() + offset_first_[lag + 1]};
  }
  // The largest |dc| and |dr| of any offset of lags 1 .. max_lag().
  int max_column_offset() const { return max_dc_; }
  int max_row_offset() const { return max_dr_; }

  bool inside(int row, int col) const { return inside_lattice(in_.rows, in_.columns, row, col); }
  bool present(int row, int col) const {
    return in_.present.empty() || in_.present[cell_index(row, col)] != 0;
  }
  // The cell at (row, col) counts as a neighbour: inside the lattice and present.
  bool is_neighbour(int row, int col) const { return inside(row, col) && present(row, col); }

  long double weight(int lag) const {
    assert(lag >= 0 && lag <= max_lag());
    return in_.weight[static_cast<std::size_t>(lag)];
  }

  // The attenuation between columns a and b: 1 without barriers or when a = b,
  // else the product of the strengths of every column boundary crossed, taken
  // from the lower column up with every partial product stored in T (REAL for
  // the classic analyses, double for the binary64 one), so its rounding and
  // any overflow are those of that type. Formed on every call, so an overflow
  // comes where the product is first needed.
  template <typename T>
  T barrier_product(int a, int b) const {
    T total = T(1.0L);
    if (!in_.barrier || a == b) return total;
    const int start = a < b ? a : b;
    const int fin = (a < b ? b : a) - 1;
    for (int k = start; k <= fin; ++k)
      total = total * static_cast<T>(in_.bar_strength[static_cast<std::size_t>(k)]);
    return total;
  }

  // The factor of a neighbour in column `col` of a centre in column `centre`
  // at `lag` (1 or more): the REAL barrier product times the lag's weight,
  // taken in extended precision (the factor CHECK_NEIGHBORS applies).
  long double factor(int lag, int centre, int col) const {
    const REAL TBS = barrier_product<REAL>(col, centre);
    return TBS * weight(lag);
  }

  // Calls visit(ROW, COL) for every neighbour of (r1, c1) at `lag` (1 or
  // more) in visiting order.
  template <typename Visit>
  void for_each_neighbour(int lag, int r1, int c1, Visit&& visit) const {
    if (!present(r1, c1)) return;
    for (const Offset& o : offsets(lag)) {
      const int row = r1 + o.row, col = c1 + o.col;
      if (is_neighbour(row, col)) visit(row, col);
    }
  }

  // The number of neighbours of (r1, c1) at `lag` (1 or more).
  int count_neighbours(int lag, int r1, int c1) const;

  // --- The listed form ---

  // Lists the neighbours of every cell at `lag` (0 .. max_lag()) with their
  // factors, unless listed: the factors are formed here, cell after cell in
  // visiting order, so a barrier product that overflows stops the program
  // here. Lag 0 lists each cell itself, factor 1.
  void list(int lag);
  bool listed(int lag) const { return listed_[static_cast<std::size_t>(lag)]; }
  // The neighbours of a cell at a listed lag, in visiting order; their number
  // is the COUNT of CHECK_NEIGHBORS.
  std::span<const Listed> neighbours(int lag, std::size_t cell) const {
    assert(listed(lag) && cell < cells());
    const std::size_t l = static_cast<std::size_t>(lag), at = cell;
    return {list_[l].data() + first_[l][at], static_cast<std::size_t>(count_[l][at])};
  }
  int count(int lag, std::size_t cell) const {
    assert(listed(lag) && cell < cells());
    return count_[static_cast<std::size_t>(lag)][cell];
  }
  // The neighbours of every cell at a listed lag: the work of one lattice's sums.
  std::size_t lag_visits(int lag) const { return list_[static_cast<std::size_t>(lag)].size(); }

 private:
  NeighbourInputs in_;
  std::vector<Offset> offset_;     // every lag's offsets, lag after lag
  std::vector<int> offset_first_;  // [lag] .. [lag + 1] in offset_
  int max_dr_ = 0, max_dc_ = 0;
  // The listed form, allocated lag by lag as each is listed.
  std::vector<bool> listed_;                       // [lag]
  std::vector<std::vector<Listed>> list_;          // [lag]: every cell's neighbours
  std::vector<std::vector<std::size_t>> first_;    // [lag][cell]: where they start in list_[lag]
  std::vector<std::vector<std::int32_t>> count_;   // [lag][cell]
};

}  // namespace varnock
