// The purely spatial analysis of each sample time in binary64, for the
// permutation tests: the correlations between the lag-0 .. lag-L centred
// neighbour means of one time (centred by the time's mean), the coefficients
// RP[0, l] and the partials of lags 1 .. L (factor_partials.h). The coefficient and
// the partial of lag 0 are 1 by definition and are not tested.
#pragma once

#include <vector>

#include "inference/lag_fields.h"
#include "inference/permutation_model.h"

namespace varnock {

class SpatialPermutationModel : public PermutationModel {
 public:
  // `times`: the sample times tested; `means`: their means, in the same order.
  SpatialPermutationModel(const NeighbourDesign& design, std::vector<int> times,
                          std::vector<double> means);

  int lattice_count() const override { return static_cast<int>(times_.size()); }
  int cells() const override { return fields_.cells(); }
  int sample_time(int j) const override { return times_[static_cast<std::size_t>(j)]; }
  int value_count() const override { return lattice_count() * 2 * max_lag_; }

  // Where the values of the j-th time stand: the coefficient of lag l (1 .. L)
  // and the partial of lag l.
  int coefficient_index(int j, int l) const { return j * 2 * max_lag_ + l - 1; }
  int partial_index(int j, int l) const { return j * 2 * max_lag_ + max_lag_ + l - 1; }

  std::unique_ptr<Workspace> make_workspace() const override;
  void evaluate(const double* lattices, Workspace& workspace, double* values,
                bool* defined) const override;

 private:
  LagFields fields_;
  int max_lag_;
  std::vector<int> times_;
  std::vector<double> means_;
};

// False when the lattice of one time gives no coefficients, as in the
// analysis: its values are all equal, or some lag's centred neighbour means
// have a sum of squares of 0.
bool spatial_time_varies(const NeighbourDesign& design, const double* lattice, double mean);

}  // namespace varnock
