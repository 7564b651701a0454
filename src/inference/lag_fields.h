// The centred neighbour means of every spatial lag of one lattice, in binary64,
// for the permutation tests. A cell's lag-l value is the weighted mean of its
// neighbours at lag l, as the neighbour enumeration defines it (pattern,
// WEIGHT[l], the product of the barrier strengths crossed), minus the centring
// mean; a cell without neighbours at a lag has the value 0 there, as in the
// analyses. The neighbour structure depends on the lattice's shape only, so it
// is built once per run and applied to every permuted lattice.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/parameters.h"
#include "base/profile.h"

namespace varnock {

// What fixes the neighbours and their weights in a run.
struct NeighbourDesign {
  int rows = 0;
  int columns = 0;
  MASK_TYPE mask = ROOK;
  int max_lag = 0;  // 0 .. edition::SPACE_LAG_LIMIT
  std::array<double, edition::SPACE_LAG_LIMIT + 1> weight{};
  bool barrier = false;
  std::array<double, CMAX + 1> bar_strength{};  // [k]: between columns k and k + 1
  // The weights and barrier factors multiply each neighbour's deviation from
  // the centre instead of its value (the batch front end's
  // --weight-deviations): a lag variable is then unchanged by adding a
  // constant to the data, and a lag weight cannot change a coefficient.
  bool weight_deviations = false;
};

class LagFields {
 public:
  explicit LagFields(const NeighbourDesign& design);

  int cells() const { return cells_; }
  int lags() const { return max_lag_ + 1; }
  // Neighbours of cell i (row after row, from 0) at `lag`.
  int neighbour_count(int lag, int i) const { return count_[index(lag, i)]; }

  // out[l * cells() + i], l = 0 .. max_lag: the lag-l value of cell i of the
  // lattice x (cells() values, row after row) centred by `centre`.
  // `scratch` is the caller's, reused between calls (one per thread).
  void compute(const double* x, double centre, double* out, std::vector<double>& scratch) const;

 private:
  std::size_t index(int lag, int i) const { return static_cast<std::size_t>(lag) * cells_ + i; }
  // The attenuation between columns a and b (1-based), as TOTAL_BARRIER forms it.
  double barrier_factor(int a, int b) const;
  void ring_sums(const double* y, double* out, std::vector<double>& scratch) const;
  void listed_sums(const double* y, double* out) const;

  int rows_, columns_, cells_, max_lag_;
  bool ring_;  // the square pattern: its rings are summed from prefix sums
  bool barrier_;
  std::vector<double> column_factor_;  // [c1 * columns + c]: barrier factor
  std::vector<std::int16_t> count_;    // [lag, cell]
  std::vector<double> scale_;          // [lag, cell]: WEIGHT[lag] / count, 0 without neighbours
  std::vector<double> mass_;           // [lag, cell]: sum of the neighbours' weights / count - 1
  // The other patterns: each (lag, cell)'s neighbours and barrier factors.
  std::vector<std::int32_t> first_;  // [lag, cell] .. [lag, cell + 1] in the lists
  std::vector<std::int32_t> neighbour_;
  std::vector<double> factor_;
};

}  // namespace varnock
