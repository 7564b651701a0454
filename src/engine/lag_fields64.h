// The lag fields of a block of rows at one time: for every centre cell of the
// block and every spatial lag l = 0 .. L, the weighted mean of its present
// neighbours at lag l minus the centring mean (at lag 0 the cell's own value
// minus the mean). A missing cell is neither a centre nor a neighbour: a
// missing centre, and a centre without present neighbours at a lag, has the
// value 0 there and so adds nothing to any sum.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "data/lattice_series.h"
#include "engine/lattice_design.h"
#include "engine/neighbour_rings.h"

namespace varnock {

// Working storage of one thread.
struct FieldWork {
  std::vector<double> y, present, counts, masses, work;
  // Per lag and centre: W / n and W * (sum of factors) / n - 1, both 0 where
  // the centre is missing or has no present neighbour.
  std::vector<double> scale, mass;
  // Per lag l - 1: whether scale and mass take one value over the whole tile
  // (every cell present and the tile's rings whole: its inner cells), and
  // those values, so that the fields need not read them cell by cell.
  std::vector<char> uniform;
  std::vector<double> uniform_scale, uniform_mass;
  // Per lag l - 1, the pair (scale, centre * mass) of a uniform tile.
  std::vector<double> affine;
  // The counts and factor masses of the tile last computed, kept while every
  // cell is present (they depend on the tile's place alone).
  int kept_first = -1, kept_end = -1, kept_c0 = -1, kept_c1 = -1;
  const void* kept_for = nullptr;
  // The rings of the column windows met so far, by window, for `rings_for`.
  const void* rings_for = nullptr;
  std::map<std::pair<int, int>, NeighbourRings> window_rings;
};

class LagFields64 {
 public:
  explicit LagFields64(const LatticeDesign& design);

  int lags() const { return L_ + 1; }
  int halo() const { return rings_.halo(); }
  // Columns a tile needs on each side.
  int column_halo() const { return column_halo_; }

  // out[l * n + (r - a) * (c1 - c0) + (c - c0)], n = (b - a) * (c1 - c0),
  // l = 0 .. L: the fields of the tile of rows [a, b) and columns [c0, c1)
  // (0-based) of time t (1-based) of `series`, centred by `centre`. Reads the
  // rows a - halo() .. b + halo() - 1 and the columns c0 - column_halo() ..
  // c1 + column_halo() - 1 of that time, cut to the lattice: a cell's rings
  // lie within them, so a tile is a lattice of its own window.
  void compute(const LatticeSeries& series, int t, int a, int b, int c0, int c1, double centre,
               double* out, FieldWork& w) const;
  // Asks the caches for the values that compute(series, t, a, b, c0, c1, ...)
  // reads, so that they arrive while the caller works on the time before.
  void prefetch(const LatticeSeries& series, int t, int a, int b, int c0, int c1) const;

 private:
  const NeighbourRings& rings_of(int first_column, int end_column, FieldWork& w) const;

  LatticeDesign design_;
  NeighbourRings rings_;
  int L_;
  int column_halo_;
};

}  // namespace varnock
