#include "inference/space_time_permutation_model.h"

#include <algorithm>
#include <cassert>

#include "inference/cofactor_partials.h"
#include "inference/cross_products.h"

namespace varnock {
namespace {

struct SpaceTimeWorkspace : PermutationModel::Workspace {
  std::vector<double> fields;    // [time - 1][lag][cell]
  std::vector<double> products;  // [d][time - 1][l1][l2]
  std::vector<double> gram, rp, minor, prefix;
};

}  // namespace

SpaceTimePermutationModel::SpaceTimePermutationModel(const NeighbourDesign& design, int times,
                                                     int max_temp_lag, double grand_mean)
    : fields_(design),
      times_(times),
      K_(max_temp_lag),
      L_(design.max_lag),
      grand_mean_(grand_mean) {
  assert(K_ >= 1 && K_ < times_);
}

std::unique_ptr<PermutationModel::Workspace> SpaceTimePermutationModel::make_workspace() const {
  auto w = std::make_unique<SpaceTimeWorkspace>();
  const std::size_t lags = static_cast<std::size_t>(L_ + 1),
                    dim = static_cast<std::size_t>(variables());
  w->fields.resize(static_cast<std::size_t>(times_) * lags * cells());
  w->products.resize(static_cast<std::size_t>(K_ + 1) * times_ * lags * lags);
  w->gram.resize(dim * dim);
  w->rp.resize(dim * dim);
  return w;
}

// The variable (k, l) at reference time s is the lag-l field of time s - k. So
// the sum of products of (k1, l1) and (k2, l2), k1 <= k2, over s = K + 1 .. T is
// the sum over t = s - k1 of the product of the lag-l1 field of time t with the
// lag-l2 field of time t - (k2 - k1): every pair of times at most K apart is
// multiplied once, and the sums of the lag variables are sums of those blocks.
void SpaceTimePermutationModel::evaluate(const double* lattices, Workspace& workspace,
                                         double* values, bool* defined) const {
  auto& w = static_cast<SpaceTimeWorkspace&>(workspace);
  const int n = cells(), lags = L_ + 1, dim = variables(), T = times_;
  const std::size_t field_size = static_cast<std::size_t>(lags) * n;
  const std::size_t block = static_cast<std::size_t>(lags) * lags;
  std::fill(values, values + value_count(), 0.0);
  std::fill(defined, defined + value_count(), false);

  for (int t = 1; t <= T; ++t)
    fields_.compute(lattices + static_cast<std::size_t>(t - 1) * n, grand_mean_,
                    &w.fields[(t - 1) * field_size], w.prefix);
  auto products = [&](int d, int t) {
    return &w.products[(static_cast<std::size_t>(d) * T + (t - 1)) * block];
  };
  // Time after time, so that the fields of the K + 1 times in use stay in the
  // cache.
  for (int t = 1; t <= T; ++t) {
    for (int d = 0; d <= K_ && d < t; ++d)
      cross_products(&w.fields[(t - 1) * field_size], &w.fields[(t - 1 - d) * field_size], lags, n,
                     d == 0, products(d, t));
  }

  for (int k1 = 0; k1 <= K_; ++k1) {
    for (int l1 = 0; l1 <= (k1 == 0 ? 0 : L_); ++l1) {
      const int a = variable(k1, l1);
      for (int k2 = k1; k2 <= K_; ++k2) {
        for (int l2 = 0; l2 <= (k2 == 0 ? 0 : L_); ++l2) {
          const int b = variable(k2, l2);
          if (b < a) continue;
          double sum = 0.0;
          for (int t = K_ + 1 - k1; t <= T - k1; ++t)
            sum += products(k2 - k1, t)[l1 * lags + l2];
          w.gram[static_cast<std::size_t>(a) * dim + b] = sum;
          w.gram[static_cast<std::size_t>(b) * dim + a] = sum;
        }
      }
    }
  }
  if (!correlations_of(w.gram.data(), dim, w.rp.data())) return;

  for (int N = 1; N < dim; ++N) {
    values[N - 1] = w.rp[static_cast<std::size_t>(N)];
    defined[N - 1] = true;
  }
  minor_of(w.rp.data(), dim, 0, 0, w.minor);
  const ScaledDeterminant c00 = lu_determinant(w.minor.data(), dim - 1);
  for (int N = 1; N < dim; ++N) {
    double partial = 0.0;
    if (partial_of(w.rp.data(), dim, N, c00, partial, w.minor)) {
      values[dim - 1 + N - 1] = partial;
      defined[dim - 1 + N - 1] = true;
    }
  }
}

}  // namespace varnock
