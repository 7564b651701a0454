#include "inference/spatial_permutation_model.h"

#include <algorithm>

#include "inference/cofactor_partials.h"
#include "inference/factor_partials.h"
#include "inference/cross_products.h"

namespace varnock {
namespace {

struct SpatialWorkspace : PermutationModel::Workspace {
  std::vector<double> fields, gram, rp, prefix;
  PartialsWork partials;
};

}  // namespace

SpatialPermutationModel::SpatialPermutationModel(const NeighbourDesign& design,
                                                 std::vector<int> times, std::vector<double> means)
    : fields_(design),
      max_lag_(design.max_lag),
      times_(std::move(times)),
      means_(std::move(means)) {}

std::unique_ptr<PermutationModel::Workspace> SpatialPermutationModel::make_workspace() const {
  auto w = std::make_unique<SpatialWorkspace>();
  const std::size_t lags = static_cast<std::size_t>(fields_.lags());
  w->fields.resize(lags * fields_.cells());
  w->gram.resize(lags * lags);
  w->rp.resize(lags * lags);
  return w;
}

void SpatialPermutationModel::evaluate(const double* lattices, Workspace& workspace, double* values,
                                       bool* defined) const {
  auto& w = static_cast<SpatialWorkspace&>(workspace);
  const int n = cells(), dim = fields_.lags(), L = max_lag_;
  std::fill(values, values + value_count(), 0.0);
  std::fill(defined, defined + value_count(), false);
  for (int j = 0; j < lattice_count(); ++j) {
    fields_.compute(lattices + static_cast<std::size_t>(j) * n, means_[static_cast<std::size_t>(j)],
                    w.fields.data(), w.prefix);
    cross_products(w.fields.data(), w.fields.data(), dim, n, true, w.gram.data());
    if (!correlations_of(w.gram.data(), dim, w.rp.data())) continue;
    for (int l = 1; l <= L; ++l) {
      values[coefficient_index(j, l)] = w.rp[static_cast<std::size_t>(l)];
      defined[coefficient_index(j, l)] = true;
    }
    first_variable_partials(w.rp.data(), dim, values + partial_index(j, 1),
                            defined + partial_index(j, 1), w.partials);
  }
}

bool spatial_time_varies(const NeighbourDesign& design, const double* lattice, double mean) {
  const LagFields fields(design);
  const int n = fields.cells();
  if (std::all_of(lattice, lattice + n, [&](double v) { return v == lattice[0]; })) return false;
  std::vector<double> values(static_cast<std::size_t>(fields.lags()) * n), prefix;
  fields.compute(lattice, mean, values.data(), prefix);
  for (int l = 0; l < fields.lags(); ++l) {
    double squares = 0.0;
    for (int i = 0; i < n; ++i)
      squares +=
          values[static_cast<std::size_t>(l) * n + i] * values[static_cast<std::size_t>(l) * n + i];
    if (!(squares > 0.0)) return false;
  }
  return true;
}

}  // namespace varnock
