// The lag fields of a block of rows at one time: for every centre cell of the
// block and every spatial lag l = 0 .. L, the weighted mean of its present
// neighbours at lag l minus the centring mean (at lag 0 the cell's own value
// minus the mean). A missing cell is neither a centre nor a neighbour: a
// missing centre, and a centre without present neighbours at a lag, has the
// value 0 there and so adds nothing to any sum.
#pragma once

#include <vector>

#include "data/lattice_series.h"
#include "engine/lattice_design.h"
#include "engine/neighbour_rings.h"

namespace varnock {

// Working storage of one thread.
struct FieldWork {
  std::vector<double> y, present, sums, counts, masses, work;
  // Per lag and centre: W / n and W * (sum of factors) / n - 1, both 0 where
  // the centre is missing or has no present neighbour.
  std::vector<double> scale, mass;
  // The counts and factor masses of the block last computed, kept while every
  // cell is present (they depend on the block's place alone).
  int kept_first = -1, kept_end = -1;
};

class LagFields64 {
 public:
  explicit LagFields64(const LatticeDesign& design);

  int lags() const { return L_ + 1; }
  int halo() const { return rings_.halo(); }

  // out[l * n + (r - a) * columns + c], n = (b - a) * columns, l = 0 .. L: the
  // fields of rows [a, b) of time t (1-based) of `series`, centred by `centre`.
  // Reads rows a - halo() .. b + halo() - 1 of that time, cut to the lattice.
  void compute(const LatticeSeries& series, int t, int a, int b, double centre, double* out,
               FieldWork& w) const;

 private:
  LatticeDesign design_;
  NeighbourRings rings_;
  int L_;
};

}  // namespace varnock
