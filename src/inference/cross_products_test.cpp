#include "inference/cross_products.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace varnock {
namespace {

// The documented order, written out plainly: cell i into running sum i mod 4
// while four cells remain, the rest into sum 0, then (s0 + s1) + (s2 + s3).
double reference(const double* a, const double* b, int n) {
  double s[4] = {0, 0, 0, 0};
  const int whole = n - n % 4;
  for (int i = 0; i < whole; ++i)
    s[i % 4] += a[i] * b[i];
  for (int i = whole; i < n; ++i)
    s[0] += a[i] * b[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// The blocked kernels give every sum bit for bit in that order: 7 lags (an odd
// one at the edge of the blocks) over 403 cells (a remainder of 3), for two
// different fields and for one field with itself.
TEST(CrossProducts, EverySumInTheDocumentedOrder) {
  const int lags = 7, cells = 403;
  std::mt19937 rng(3);
  std::normal_distribution<double> value(0.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(lags * cells)), b(a.size());
  for (double& v : a)
    v = value(rng);
  for (double& v : b)
    v = value(rng);
  for (bool symmetric : {false, true}) {
    const std::vector<double>& second = symmetric ? a : b;
    std::vector<double> out(static_cast<std::size_t>(lags * lags), -1.0);
    cross_products(a.data(), second.data(), lags, cells, symmetric, out.data());
    for (int l1 = 0; l1 < lags; ++l1) {
      for (int l2 = 0; l2 < lags; ++l2) {
        const double expected = reference(&a[l1 * cells], &second[l2 * cells], cells);
        const double got = out[static_cast<std::size_t>(l1 * lags + l2)];
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
            << l1 << ", " << l2 << (symmetric ? " symmetric" : "");
      }
    }
  }
}

}  // namespace
}  // namespace varnock
