// The neighbour sums of a block of rows at every spatial lag, in O(1) work per
// cell and lag: the square pattern's rings from row and column prefix sums (or,
// with barriers, from row sums grown lag by lag), the other patterns from their
// few cells. The block reads a window of rows: its own and `halo()` rows on
// each side, cut to the lattice.
//
// The candidates and their barrier products are those of the run's neighbour
// table (its offset form); the presence of the cells comes with the values of
// each time, since a time's missing cells are its own.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/lattice_design.h"
#include "neighbours/neighbour_table.h"

namespace varnock {

// A window of one time's values: rows [first_row, end_row) of the lattice,
// `columns` values a row, row after row.
struct RowWindow {
  const double* v = nullptr;
  int first_row = 0;
  int end_row = 0;
};

class NeighbourRings {
 public:
  explicit NeighbourRings(const LatticeDesign& design);

  int lags() const { return L_; }
  // Rows a block needs on each side.
  int halo() const { return halo_; }
  // Columns a cell's candidates reach on each side.
  int column_halo() const { return std::min(table_.max_column_offset(), std::max(columns_ - 1, 0)); }

  // out[(l - 1) * n + (r - a) * m + (c - c0)], l = 1 .. L, m = c1 - c0,
  // n = (b - a) * m: the sum over the candidates q of cell (r, c) at lag l
  // inside the lattice of f(c, q) * v(q), f the barrier factor when `weighted`
  // and 1 otherwise; for the centre rows [a, b), which the window must cover
  // with the halo, and the centre columns [c0, c1) (all when c1 < 0). `work`
  // is the caller's (one per thread). With `affine`, each sum s at lag l is
  // written as affine[2 (l - 1)] * s + affine[2 (l - 1) + 1] instead.
  void sums(const RowWindow& w, int a, int b, bool weighted, double* out,
            std::vector<double>& work, int c0 = 0, int c1 = -1,
            const double* affine = nullptr) const;

 private:
  void barrier_ring_sums(const RowWindow& w, int a, int b, int c0, int c1, double* out,
                         std::vector<double>& work) const;
  void plain_ring_sums(const RowWindow& w, int a, int b, int c0, int c1, double* out,
                       std::vector<double>& work, const double* affine) const;
  void offset_sums(const RowWindow& w, int a, int b, int c0, int c1, bool weighted, double* out,
                   std::vector<double>& work) const;
  // f[c] = the barrier factor between column c and column c + dc (0-based), for
  // the columns where c + dc lies in the lattice.
  void factors(int dc, double* f) const;

  NeighbourTable table_;
  int rows_, columns_, L_, halo_;
  bool ring_, barrier_;
  std::vector<double> strength_;  // [j]: between 0-based columns j and j + 1
};

}  // namespace varnock
