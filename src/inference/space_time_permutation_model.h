// The space-time analysis in binary64, for the permutation tests: the
// correlation matrix of the K (L + 1) + 1 lag variables over the reference
// times K + 1 .. T (deviations from the grand mean or each time's mean), its row 0 (the
// coefficients) and the partials of every lag variable from one Cholesky
// factorisation (by cofactors where it fails).
#pragma once

#include <vector>

#include "inference/lag_fields.h"
#include "inference/permutation_model.h"
#include "spacetime/matrix.h"

namespace varnock {

class SpaceTimePermutationModel : public PermutationModel {
 public:
  // The lattices of the sample times 1 .. times; 1 <= max_temp_lag < times.
  // The lag variables of time t are deviations from centres[t - 1] (the grand
  // mean at every time, or each time's own mean).
  SpaceTimePermutationModel(const NeighbourDesign& design, int times, int max_temp_lag,
                            std::vector<double> centres);
  // Centred on the grand mean.
  SpaceTimePermutationModel(const NeighbourDesign& design, int times, int max_temp_lag,
                            double grand_mean)
      : SpaceTimePermutationModel(design, times, max_temp_lag,
                                  std::vector<double>(static_cast<std::size_t>(times), grand_mean)) {}

  int lattice_count() const override { return times_; }
  int cells() const override { return fields_.cells(); }
  int sample_time(int j) const override { return j + 1; }
  int value_count() const override { return 2 * (variables() - 1); }

  // The number of lag variables, and the matrix index of (k, l).
  int variables() const { return K_ * (L_ + 1) + 1; }
  int variable(int k, int l) const { return matrix_index(k, l, L_); }
  // Where the coefficient and the partial of (k, l), k >= 1, stand.
  int coefficient_index(int k, int l) const { return variable(k, l) - 1; }
  int partial_index(int k, int l) const { return variables() - 1 + variable(k, l) - 1; }

  std::unique_ptr<Workspace> make_workspace() const override;
  void evaluate(const double* lattices, Workspace& workspace, double* values,
                bool* defined) const override;

 private:
  LagFields fields_;
  int times_, K_, L_;
  std::vector<double> centres_;
};

}  // namespace varnock
