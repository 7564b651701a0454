// The matrix product of the binary64 analysis against a plain sum in long
// double, over shapes that leave every kind of block of sums and every kind of
// remainder of cells; and the contract the fixed order rests on: a sum's bits
// do not depend on the fields formed beside it.
#include "engine/cross_product_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace varnock {
namespace {

std::vector<double> random_fields(int k, long n, unsigned seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(-3.0, 5.0);
  std::vector<double> f(static_cast<std::size_t>(k) * n);
  for (double& x : f)
    x = u(g);
  return f;
}

TEST(CrossProduct, AgreesWithAPlainSumForEveryShape) {
  const int ks[] = {1, 2, 3, 5, 6, 7, 11, 13};
  const long ns[] = {0, 1, 7, 8, 9, 1023, 1024, 1025, 2600};
  for (const int ka : ks) {
    for (const int kb : {1, 4, 5, 9, 66}) {
      for (const long n : ns) {
        SCOPED_TRACE(std::to_string(ka) + " x " + std::to_string(kb) + " over " +
                     std::to_string(n));
        const std::vector<double> a = random_fields(ka, n, 1 + ka);
        const std::vector<double> b = random_fields(kb, n, 100 + kb);
        std::vector<double> out(static_cast<std::size_t>(ka) * kb, NAN);
        cross_product(a.data(), ka, b.data(), kb, n, out.data());
        for (int i = 0; i < ka; ++i) {
          for (int j = 0; j < kb; ++j) {
            long double sum = 0.0L, size = 0.0L;
            for (long c = 0; c < n; ++c) {
              const long double p = static_cast<long double>(a[i * n + c]) * b[j * n + c];
              sum += p;
              size += std::fabs(p);
            }
            ASSERT_NEAR(out[static_cast<std::size_t>(j) * ka + i], static_cast<double>(sum),
                        4e-16 * static_cast<double>(size) + 1e-300)
                << "sum " << i << ", " << j;
          }
        }
      }
    }
  }
}

TEST(CrossProduct, ASumHasTheSameBitsWhateverIsFormedBesideIt) {
  const int ka = 11, kb = 66;
  const long n = 3001;
  const std::vector<double> a = random_fields(ka, n, 5);
  const std::vector<double> b = random_fields(kb, n, 6);
  std::vector<double> all(static_cast<std::size_t>(ka) * kb);
  cross_product(a.data(), ka, b.data(), kb, n, all.data());
  // Each field of a alone against the last 7 fields of b.
  for (int i = 0; i < ka; ++i) {
    std::vector<double> some(7);
    cross_product(a.data() + i * n, 1, b.data() + (kb - 7) * n, 7, n, some.data());
    for (int j = 0; j < 7; ++j) {
      const double whole = all[static_cast<std::size_t>(kb - 7 + j) * ka + i];
      EXPECT_EQ(std::memcmp(&whole, &some[j], sizeof whole), 0) << i << ", " << j;
    }
  }
}

}  // namespace
}  // namespace varnock
