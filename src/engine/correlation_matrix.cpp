#include "engine/correlation_matrix.h"

#include <cmath>

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/LU>

namespace varnock {

bool correlations_from_sums(const std::vector<double>& gram, int dim, std::vector<double>& rp) {
  auto g = [&](int i, int j) {
    return i <= j ? gram[static_cast<std::size_t>(i) * dim + j]
                  : gram[static_cast<std::size_t>(j) * dim + i];
  };
  for (int i = 0; i < dim; ++i) {
    if (!(g(i, i) > 0.0)) return false;
  }
  rp.assign(static_cast<std::size_t>(dim) * dim, 0.0);
  for (int i = 0; i < dim; ++i) {
    for (int j = i; j < dim; ++j) {
      const double r = g(i, j) / std::sqrt(g(j, j) * g(i, i));
      rp[static_cast<std::size_t>(i) * dim + j] = r;
      rp[static_cast<std::size_t>(j) * dim + i] = r;
    }
  }
  return true;
}

void partials_from_correlations(const std::vector<double>& rp, int dim, std::vector<double>& partial,
                                std::vector<bool>& defined) {
  partial.assign(dim, 0.0);
  defined.assign(dim, false);
  const Eigen::Map<const Eigen::MatrixXd> R(rp.data(), dim, dim);
  Eigen::MatrixXd P;
  double sign = 1.0;  // of the determinant of R
  Eigen::LLT<Eigen::MatrixXd> cholesky(R);
  if (cholesky.info() == Eigen::Success) {
    P = cholesky.solve(Eigen::MatrixXd::Identity(dim, dim));
  } else {
    // Not positive definite (rounding on a nearly collinear set of lag
    // variables): the cofactors from a fully pivoted LU.
    Eigen::FullPivLU<Eigen::MatrixXd> lu(R);
    if (!lu.isInvertible()) return;
    P = lu.inverse();
    sign = lu.determinant() < 0.0 ? -1.0 : 1.0;
  }
  // C(i, j) = det(R) * P(i, j), so the cofactor form is, with s = sign(det R),
  // -s P(0, n) / sqrt(P(0, 0) P(n, n)) where P(0, 0) P(n, n) > 0; and C(0, 0)
  // has the sign s * sign(P(0, 0)).
  const double p00 = P(0, 0);
  if (dim == 1 || sign * p00 > 0.0) {
    partial[0] = 1.0;
  } else {
    partial[0] = -1.0;
  }
  defined[0] = true;
  for (int n = 1; n < dim; ++n) {
    const double q = p00 * P(n, n);
    if (!(q > 0.0)) continue;
    const double value = -sign * P(0, n) / std::sqrt(q);
    if (!std::isfinite(value)) continue;
    partial[n] = value;
    defined[n] = true;
  }
}

}  // namespace varnock
