#include "engine/cross_product_kernel.h"

#include <Eigen/Core>

namespace varnock {

void cross_product(const double* a, int ka, const double* b, int kb, long n, double* out) {
  const Eigen::Map<const Eigen::MatrixXd> A(a, n, ka);
  const Eigen::Map<const Eigen::MatrixXd> B(b, n, kb);
  Eigen::Map<Eigen::MatrixXd> O(out, ka, kb);
  O.noalias() = A.transpose() * B;
}

}  // namespace varnock
