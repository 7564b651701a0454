#include "inference/space_time_permutation_model.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "inference/cofactor_partials.h"
#include "inference/factor_partials.h"
#include "inference/cross_products.h"

namespace varnock {
namespace {

struct SpaceTimeWorkspace : PermutationModel::Workspace {
  std::vector<double>
      fields;  // [slot][lag][cell]: the times t - K .. t, time t in slot t mod (K + 1)
  std::vector<double> block;  // [l1][l2]: the products of two times' fields
  std::vector<double> gram, rp, prefix;
  PartialsWork partials;
};

}  // namespace

SpaceTimePermutationModel::SpaceTimePermutationModel(const NeighbourDesign& design, int times,
                                                     int max_temp_lag, std::vector<double> centres)
    : fields_(design),
      times_(times),
      K_(max_temp_lag),
      L_(design.max_lag),
      centres_(std::move(centres)) {
  assert(K_ >= 1 && K_ < times_ && centres_.size() == static_cast<std::size_t>(times_));
}

std::unique_ptr<PermutationModel::Workspace> SpaceTimePermutationModel::make_workspace() const {
  auto w = std::make_unique<SpaceTimeWorkspace>();
  const std::size_t lags = static_cast<std::size_t>(L_ + 1),
                    dim = static_cast<std::size_t>(variables());
  w->fields.resize(static_cast<std::size_t>(K_ + 1) * lags * cells());
  w->block.resize(lags * lags);
  w->gram.resize(dim * dim);
  w->rp.resize(dim * dim);
  return w;
}

// The variable (k, l) at reference time s is the lag-l field of time s - k. So
// the sum of products of (k1, l1) and (k2, l2), k1 <= k2, over s = K + 1 .. T is
// the sum over t = s - k1 (from K + 1 - k1 to T - k1) of the product of the
// lag-l1 field of time t with the lag-l2 field of time t - (k2 - k1): every pair
// of times at most K apart is multiplied once, time after time, and each block
// of products is added into the sums of the lag variables it belongs to. Each
// sum thus runs over t in ascending order, and only the fields of the last
// K + 1 times are kept.
void SpaceTimePermutationModel::evaluate(const double* lattices, Workspace& workspace,
                                         double* values, bool* defined) const {
  auto& w = static_cast<SpaceTimeWorkspace&>(workspace);
  const int n = cells(), lags = L_ + 1, dim = variables(), T = times_;
  const std::size_t field_size = static_cast<std::size_t>(lags) * n;
  std::fill(values, values + value_count(), 0.0);
  std::fill(defined, defined + value_count(), false);
  std::fill(w.gram.begin(), w.gram.end(), 0.0);
  auto field = [&](int t) {
    return &w.fields[static_cast<std::size_t>((t - 1) % (K_ + 1)) * field_size];
  };
  auto gram = [&](int a, int b) -> double& {
    return w.gram[static_cast<std::size_t>(a) * dim + b];
  };

  for (int t = 1; t <= T; ++t) {
    fields_.compute(lattices + static_cast<std::size_t>(t - 1) * n,
                    centres_[static_cast<std::size_t>(t - 1)], field(t),
                    w.prefix);
    for (int d = 0; d <= K_ && d < t; ++d) {
      cross_products(field(t), field(t - d), lags, n, d == 0, w.block.data());
      // The pairs (k1, k2 = k1 + d) whose sums take time t as the first
      // variable's time.
      for (int k1 = std::max(0, K_ + 1 - t); k1 <= K_ - d && t <= T - k1; ++k1) {
        const int k2 = k1 + d;
        for (int l1 = 0; l1 <= (k1 == 0 ? 0 : L_); ++l1) {
          const int a = variable(k1, l1);
          for (int l2 = (d == 0 ? l1 : 0); l2 <= (k2 == 0 ? 0 : L_); ++l2)
            gram(a, variable(k2, l2)) += w.block[static_cast<std::size_t>(l1) * lags + l2];
        }
      }
    }
  }
  for (int a = 0; a < dim; ++a) {
    for (int b = a + 1; b < dim; ++b)
      gram(b, a) = gram(a, b);
  }
  if (!correlations_of(w.gram.data(), dim, w.rp.data())) return;

  for (int N = 1; N < dim; ++N) {
    values[N - 1] = w.rp[static_cast<std::size_t>(N)];
    defined[N - 1] = true;
  }
  first_variable_partials(w.rp.data(), dim, values + dim - 1, defined + dim - 1, w.partials);
}

}  // namespace varnock
