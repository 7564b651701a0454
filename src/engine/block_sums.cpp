#include "engine/block_sums.h"

#include <algorithm>
#include <limits>

#include "engine/cross_product_kernel.h"
#include "engine/row_blocks.h"
#include "spacetime/matrix.h"

namespace varnock {
namespace {

void add_all(std::vector<double>& total, const std::vector<double>& block) {
  if (total.empty()) {
    total = block;
    return;
  }
  for (std::size_t i = 0; i < total.size(); ++i)
    total[i] += block[i];
}

}  // namespace

namespace {

// The first pass's sums of one time over `count` values: value i into lane
// i mod LANES, the lanes then added in pairs, then pairs of pairs, so that the
// order of addition depends on the count alone and the loop runs in vector
// registers. A value whose flag is 0 is missing and counts nowhere.
constexpr int LANES = 8;

struct Lanes {
  double sum[LANES] = {}, squares[LANES] = {}, present[LANES] = {};
  double smallest[LANES], largest[LANES];
  Lanes() {
    for (int k = 0; k < LANES; ++k) {
      smallest[k] = std::numeric_limits<double>::infinity();
      largest[k] = -std::numeric_limits<double>::infinity();
    }
  }
};

inline double lanes_total(double* v) {
  for (int width = LANES; width > 1; width /= 2)
    for (int k = 0; k < width / 2; ++k)
      v[k] = v[2 * k] + v[2 * k + 1];
  return v[0];
}

template <bool FLAGGED, typename V>
inline void add_value(const V* x, const std::uint8_t* flags, std::size_t i, int k, Lanes& l) {
  const double v = static_cast<double>(x[i]);
  const bool here = !FLAGGED || flags[i] != 0;
  l.sum[k] += here ? v : 0.0;
  l.squares[k] += here ? v * v : 0.0;
  l.present[k] += here ? 1.0 : 0.0;
  l.smallest[k] = here ? std::min(l.smallest[k], v) : l.smallest[k];
  l.largest[k] = here ? std::max(l.largest[k], v) : l.largest[k];
}

template <bool FLAGGED, typename V>
void add_values(const V* x, const std::uint8_t* flags, std::size_t count, Lanes& l) {
  const std::size_t whole = count - count % LANES;
  for (std::size_t i = 0; i < whole; i += LANES)
    for (int k = 0; k < LANES; ++k)
      add_value<FLAGGED>(x, flags, i + k, k, l);
  for (std::size_t i = whole; i < count; ++i)
    add_value<FLAGGED>(x, flags, i, static_cast<int>(i - whole), l);
}

}  // namespace

TimeSums time_sums_of_rows(const LatticeSeries& series, int a, int b) {
  const int T = series.times();
  TimeSums s;
  s.sum.assign(T, 0.0);
  s.sum_squares.assign(T, 0.0);
  s.present.assign(T, 0.0);
  s.smallest.assign(T, std::numeric_limits<double>::infinity());
  s.largest.assign(T, -std::numeric_limits<double>::infinity());
  const std::size_t first = static_cast<std::size_t>(a) * series.columns();
  const std::size_t count = static_cast<std::size_t>(b) * series.columns() - first;
  for (int t = 1; t <= T; ++t) {
    const double* x64 = series.binary64_time(t);
    const float* x32 = series.binary32_time(t);
    const std::uint8_t* flags = series.present_time(t);
    if (flags) flags += first;
    Lanes l;
    if (x64 && flags) add_values<true>(x64 + first, flags, count, l);
    if (x64 && !flags) add_values<false>(x64 + first, flags, count, l);
    if (!x64 && flags) add_values<true>(x32 + first, flags, count, l);
    if (!x64 && !flags) add_values<false>(x32 + first, flags, count, l);
    s.sum[t - 1] = lanes_total(l.sum);
    s.sum_squares[t - 1] = lanes_total(l.squares);
    s.present[t - 1] = lanes_total(l.present);
    s.smallest[t - 1] = *std::min_element(l.smallest, l.smallest + LANES);
    s.largest[t - 1] = *std::max_element(l.largest, l.largest + LANES);
  }
  return s;
}

void add_time_sums(TimeSums& total, const TimeSums& block) {
  const bool first = total.sum.empty();
  add_all(total.sum, block.sum);
  add_all(total.sum_squares, block.sum_squares);
  add_all(total.present, block.present);
  if (first) {
    total.smallest = block.smallest;
    total.largest = block.largest;
    return;
  }
  for (std::size_t t = 0; t < total.smallest.size(); ++t) {
    total.smallest[t] = std::min(total.smallest[t], block.smallest[t]);
    total.largest[t] = std::max(total.largest[t], block.largest[t]);
  }
}

namespace {

// The cells of a tile: its lag fields at the times held (`held` fields of as
// many cells) take about 2 MB, in a core's second-level cache or its share of
// the third; larger tiles spend less on the halos and on the sums' ends.
int tile_cells(int held) { return std::clamp((1 << 18) / std::max(held, 1), 256, 1 << 15); }

// Calls tile(a, b, c0, c1) for each tile of the rows [a, b) in turn.
template <typename Tile>
void for_tiles(int a, int b, int columns, int cells, Tile&& tile) {
  const BlockTiles tiles = block_tiles(b - a, columns, cells);
  for (int i = 0; i < tiles.bands(); ++i)
    for (int j = 0; j < tiles.column_tiles; ++j)
      tile(a + tiles.band_first(i), a + tiles.band_end(i), tiles.column_first(j),
           tiles.column_first(j + 1));
}

}  // namespace

// The variable (k, l) at reference time s is the lag-l field of time s - k.
// So the sum of products of (k1, l1) and (k2, l2), k1 <= k2, over s is the sum
// over t = s - k1 of the product of the lag-l1 field of time t with the lag-l2
// field of time t - d, d = k2 - k1: every time's fields are multiplied with
// those of the K times before it, and each product goes into the sums of the
// lag variables it belongs to. Only the products some variable needs are
// formed: at d = 0 those with l1 <= l2, at d = K those of the lag-0 field of
// time t alone (k1 = 0 is the one variable of time s itself). Tile by tile,
// the fields of the tile's last K + 1 times are kept in a ring of slots, time
// t in slot (t - 1) mod (K + 1).
GramSums space_time_sums_of_rows(const LagFields64& fields, const LatticeSeries& series, int K,
                                 const std::vector<double>& centres, int a, int b, GramWork& work) {
  const int T = series.times(), lags = fields.lags(), L = lags - 1;
  const int slots = K + 1;
  const std::size_t square = static_cast<std::size_t>(lags) * lags;
  GramSums g;
  g.dim = K * lags + 1;
  g.gram.assign(static_cast<std::size_t>(g.dim) * g.dim, 0.0);
  // product[d * square + l2 * lags + l1]: field l1 of time t with field l2 of
  // time t - d.
  work.product.resize(square * slots);
  work.fields_of.resize(static_cast<std::size_t>(lags) * slots);
  auto slot_of = [&](int t) { return (t - 1) % slots; };
  auto variable = [&](int k, int l) { return matrix_index(k, l, lags - 1); };

  for_tiles(a, b, series.columns(), tile_cells(slots * lags), [&](int ta, int tb, int c0, int c1) {
    const long n = static_cast<long>(tb - ta) * (c1 - c0);
    const std::size_t field_size = static_cast<std::size_t>(lags) * n;
    work.ring.resize(field_size * slots);
    for (int t = 1; t <= T; ++t) {
      double* here = work.ring.data() + field_size * slot_of(t);
      fields.compute(series, t, ta, tb, c0, c1, centres[t - 1], here, work.fields);
      if (t < T) fields.prefetch(series, t + 1, ta, tb, c0, c1);
      // The fields of times t - d, d = 0 .. min(K, t - 1), one after another.
      const int times_back = std::min(t - 1, K);
      const double** of = work.fields_of.data();
      for (int d = 0; d <= times_back; ++d)
        for (int l = 0; l < lags; ++l)
          of[d * lags + l] = work.ring.data() + field_size * slot_of(t - d) + l * n;
      double* product = work.product.data();
      cross_product(here, lags, of, lags, n, product, true);
      const int middle = std::min(times_back, K - 1);
      if (middle > 0) cross_product(here, lags, of + lags, middle * lags, n, product + square);
      if (times_back == K) {
        double* last = product + square * K;
        cross_product(here, 1, of + K * lags, lags, n, last);
        // From last[l2] to the place of (l1 = 0, l2).
        for (int l2 = L; l2 > 0; --l2)
          last[static_cast<std::size_t>(l2) * lags] = last[l2];
      }
      for (int d = 0; d <= times_back; ++d) {
        const double* block = product + square * d;
        // block[l2 * lags + l1]: field l1 of time t with field l2 of time t - d.
        for (int k1 = std::max(0, K + 1 - t); k1 <= K - d && t <= T - k1; ++k1) {
          const int k2 = k1 + d;
          for (int l1 = 0; l1 <= (k1 == 0 ? 0 : L); ++l1) {
            double* row = g.gram.data() + static_cast<std::size_t>(variable(k1, l1)) * g.dim;
            for (int l2 = (d == 0 ? l1 : 0); l2 <= (k2 == 0 ? 0 : L); ++l2)
              row[variable(k2, l2)] += block[static_cast<std::size_t>(l2) * lags + l1];
          }
        }
      }
    }
  });
  return g;
}

SpatialSums spatial_sums_of_rows(const LagFields64& fields, const LatticeSeries& series,
                                 const std::vector<double>& means, int a, int b, GramWork& work) {
  const int T = series.times(), lags = fields.lags();
  SpatialSums s;
  s.lags = lags;
  const std::size_t square = static_cast<std::size_t>(lags) * lags;
  s.gram.assign(square * T, 0.0);
  work.product.resize(square);
  for_tiles(a, b, series.columns(), tile_cells(lags), [&](int ta, int tb, int c0, int c1) {
    const long n = static_cast<long>(tb - ta) * (c1 - c0);
    work.ring.resize(static_cast<std::size_t>(lags) * n);
    for (int t = 1; t <= T; ++t) {
      fields.compute(series, t, ta, tb, c0, c1, means[t - 1], work.ring.data(), work.fields);
      if (t < T) fields.prefetch(series, t + 1, ta, tb, c0, c1);
      cross_product(work.ring.data(), lags, work.ring.data(), lags, n, work.product.data());
      double* total = s.gram.data() + square * (t - 1);
      for (std::size_t i = 0; i < square; ++i)
        total[i] += work.product[i];
    }
  });
  return s;
}

void add_gram_sums(GramSums& total, const GramSums& block) {
  total.dim = block.dim;
  add_all(total.gram, block.gram);
}

void add_spatial_sums(SpatialSums& total, const SpatialSums& block) {
  total.lags = block.lags;
  add_all(total.gram, block.gram);
}

}  // namespace varnock
