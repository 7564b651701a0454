#include "engine/cross_product_kernel.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace varnock {
namespace {

// The lanes of one running sum: 8 doubles where the build has AVX-512 (one
// zmm register, and 32 of them to hold a large block of sums), 4 otherwise
// (one AVX register, or two SSE2 ones).
#if defined(__AVX512F__)
constexpr int W = 8;
constexpr int MR = 6, NR = 4;  // 24 sums + 6 + 1 loads in 32 registers
#else
constexpr int W = 4;
constexpr int MR = 3, NR = 4;  // 12 sums + 3 + 1 loads in 16 registers
#endif
typedef double vec __attribute__((vector_size(8 * W)));

inline vec load(const double* p) {
  vec v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Cells of one pass over the blocks of sums: a block of fields of `b` over
// these cells stays in the first-level cache while every block of `a` passes
// it; all the fields over these cells stay in the second-level cache.
constexpr long CHUNK = 1024;

// acc[i * kb + j] += a_i(c) * b_j(c), i < I, j < J, over the cells [c0, c1)
// (a multiple of W apart), every sum in its lanes in cell order.
// The sums start at 0 in the first chunk (c0 == 0), from acc in the others.
template <int I, int J>
void block(const double* a, const double* const* b, long n, long c0, long c1, vec* acc, int kb) {
  vec s[I][J];
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      s[i][j] = c0 == 0 ? vec{} : acc[i * kb + j];
  for (long c = c0; c < c1; c += W) {
    vec x[I];
    for (int i = 0; i < I; ++i)
      x[i] = load(a + i * n + c);
    for (int j = 0; j < J; ++j) {
      const vec y = load(b[j] + c);
      for (int i = 0; i < I; ++i)
        s[i][j] += x[i] * y;
    }
  }
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      acc[i * kb + j] = s[i][j];
}

using BlockFn = void (*)(const double*, const double* const*, long, long, long, vec*, int);

template <int I, int... Js>
constexpr void fill_row(BlockFn* row, std::integer_sequence<int, Js...>) {
  ((row[Js] = &block<I, Js + 1>), ...);
}

// kernels[i - 1][j - 1]: the block of i x j sums, i <= MR, j <= NR.
struct Kernels {
  BlockFn fn[MR][NR];
  constexpr Kernels() : fn{} { fill(std::make_integer_sequence<int, MR>{}); }
  template <int... Is>
  constexpr void fill(std::integer_sequence<int, Is...>) {
    (fill_row<Is + 1>(fn[Is], std::make_integer_sequence<int, NR>{}), ...);
  }
};
constexpr Kernels kernels;

inline double lanes_sum(const vec& s) {
  // Pairs, then pairs of pairs: a fixed tree.
  double part[W];
  for (int k = 0; k < W; ++k)
    part[k] = s[k];
  for (int width = W; width > 1; width /= 2)
    for (int k = 0; k < width / 2; ++k)
      part[k] = part[2 * k] + part[2 * k + 1];
  return part[0];
}

}  // namespace

void cross_product(const double* a, int ka, const double* const* b, int kb, long n, double* out,
                   bool upper) {
  // The running sums, kept by each thread from call to call.
  thread_local std::vector<vec> acc;
  acc.resize(static_cast<std::size_t>(ka) * kb);
  const long nw = n - n % W;
  if (nw == 0) std::fill(acc.begin(), acc.end(), vec{});
  for (long c0 = 0; c0 < nw; c0 += CHUNK) {
    const long c1 = std::min(c0 + CHUNK, nw);
    // A block of b's fields in turn, with every block of a's.
    for (int j0 = 0; j0 < kb; j0 += NR) {
      const int J = std::min(NR, kb - j0);
      for (int i0 = 0; i0 < ka && !(upper && i0 > j0 + J - 1); i0 += MR) {
        const int I = std::min(MR, ka - i0);
        kernels.fn[I - 1][J - 1](a + i0 * n, b + j0, n, c0, c1,
                                 acc.data() + static_cast<std::size_t>(i0) * kb + j0, kb);
      }
    }
  }
  for (int j = 0; j < kb; ++j) {
    for (int i = 0; i < (upper ? std::min(ka, j + 1) : ka); ++i) {
      double sum = lanes_sum(acc[static_cast<std::size_t>(i) * kb + j]);
      for (long c = nw; c < n; ++c)
        sum += a[i * n + c] * b[j][c];
      out[static_cast<std::size_t>(j) * ka + i] = sum;
    }
  }
}

void cross_product(const double* a, int ka, const double* b, int kb, long n, double* out) {
  std::vector<const double*> fields(static_cast<std::size_t>(kb));
  for (int j = 0; j < kb; ++j)
    fields[static_cast<std::size_t>(j)] = b + j * n;
  cross_product(a, ka, fields.data(), kb, n, out);
}

}  // namespace varnock
