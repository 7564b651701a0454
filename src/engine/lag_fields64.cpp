#include "engine/lag_fields64.h"

#include <algorithm>

namespace varnock {

LagFields64::LagFields64(const LatticeDesign& design)
    : design_(design), rings_(design), L_(design.max_lag), column_halo_(rings_.column_halo()) {}

// The rings of the lattice of columns [first_column, end_column): the same
// pattern, weights and barriers between those columns.
const NeighbourRings& LagFields64::rings_of(int first_column, int end_column, FieldWork& w) const {
  if (first_column == 0 && end_column == design_.columns) return rings_;
  if (w.rings_for != this) {
    w.window_rings.clear();
    w.rings_for = this;
  }
  const std::pair<int, int> key{first_column, end_column};
  auto it = w.window_rings.find(key);
  if (it != w.window_rings.end()) return it->second;
  LatticeDesign window = design_;
  window.columns = end_column - first_column;
  window.bar_strength.assign(static_cast<std::size_t>(window.columns) + 1, 1.0);
  if (design_.barrier) {
    for (int k = 1; k < window.columns; ++k)
      window.bar_strength[static_cast<std::size_t>(k)] =
          design_.bar_strength[static_cast<std::size_t>(first_column + k)];
  }
  return w.window_rings.emplace(key, NeighbourRings(window)).first->second;
}

void LagFields64::prefetch(const LatticeSeries& series, int t, int a, int b, int c0,
                           int c1) const {
  const int C = series.columns(), R = series.rows();
  const int first = std::max(a - halo(), 0), end = std::min(b + halo(), R);
  const int cf = std::max(c0 - column_halo_, 0), ce = std::min(c1 + column_halo_, C);
  const double* x64 = series.binary64_time(t);
  const char* base = x64 ? reinterpret_cast<const char*>(x64)
                         : reinterpret_cast<const char*>(series.binary32_time(t));
  const std::size_t size = x64 ? sizeof(double) : sizeof(float);
  const std::uint8_t* flags = series.present_time(t);
  for (int r = first; r < end; ++r) {
    const std::size_t from = static_cast<std::size_t>(r) * C + cf;
    const std::size_t to = static_cast<std::size_t>(r) * C + ce;
    for (std::size_t at = from * size; at < to * size; at += 64)
      __builtin_prefetch(base + at, 0, 2);
    __builtin_prefetch(base + to * size - 1, 0, 2);
    if (flags) {
      for (std::size_t at = from; at < to; at += 64)
        __builtin_prefetch(flags + at, 0, 2);
    }
  }
}

// With y = x - centre over the present neighbours q (factors f_q, count n), a
// centre's weighted neighbour mean minus the centre is
//   (W / n) * sum(f_q y_q) + centre * (W * sum(f_q) / n - 1)
// (with weight_deviations the factors multiply the deviations themselves and
// the second term is 0): the sums run over centred values, free of
// cancellation when the data sit far from 0; the second term depends on the
// present cells alone.
void LagFields64::compute(const LatticeSeries& series, int t, int a, int b, int c0, int c1,
                          double centre, double* out, FieldWork& w) const {
  const int C = series.columns(), R = series.rows();
  const int first = std::max(a - halo(), 0), end = std::min(b + halo(), R);
  const int cf = std::max(c0 - column_halo_, 0), ce = std::min(c1 + column_halo_, C);
  const int wc = ce - cf;  // the window's columns
  const std::size_t wn = static_cast<std::size_t>(end - first) * wc;
  const int tc = c1 - c0;
  const std::size_t n = static_cast<std::size_t>(b - a) * tc;
  const bool all_present = series.all_present();
  const NeighbourRings& rings = rings_of(cf, ce, w);

  // The window's centred values, 0 where missing, and its presence.
  w.y.resize(wn);
  const double* x64 = series.binary64_time(t);
  const float* x32 = series.binary32_time(t);
  for (int r = first; r < end; ++r) {
    const std::size_t from = static_cast<std::size_t>(r) * C + cf;
    double* y = w.y.data() + static_cast<std::size_t>(r - first) * wc;
    if (x64) {
      for (int c = 0; c < wc; ++c)
        y[c] = x64[from + c] - centre;
    } else {
      for (int c = 0; c < wc; ++c)
        y[c] = static_cast<double>(x32[from + c]) - centre;
    }
  }
  const std::uint8_t* flags = series.present_time(t);
  if (flags) {
    w.present.resize(wn);
    for (int r = first; r < end; ++r) {
      const std::uint8_t* f = flags + static_cast<std::size_t>(r) * C + cf;
      const std::size_t at = static_cast<std::size_t>(r - first) * wc;
      for (int c = 0; c < wc; ++c) {
        w.present[at + c] = f[c];
        if (!f[c]) w.y[at + c] = 0.0;
      }
    }
  }

  const std::size_t ln = static_cast<std::size_t>(L_) * n;
  const int t0 = c0 - cf, t1 = c1 - cf;  // the tile's columns in the window
  if (!all_present || w.kept_for != this || w.kept_first != a || w.kept_end != b ||
      w.kept_c0 != c0 || w.kept_c1 != c1) {
    if (all_present) w.present.assign(wn, 1.0);
    const RowWindow presence{w.present.data(), first, end};
    w.counts.resize(ln);
    rings.sums(presence, a, b, false, w.counts.data(), w.work, t0, t1);
    if (design_.barrier) {
      w.masses.resize(ln);
      rings.sums(presence, a, b, true, w.masses.data(), w.work, t0, t1);
    } else {
      w.masses = w.counts;
    }
    w.scale.resize(ln);
    w.mass.resize(ln);
    // Divisions by 1 where a centre is undefined, their results then dropped:
    // the loops run without a branch, in vector registers.
    const bool deviations = design_.weight_deviations;
    for (int l = 1; l <= L_; ++l) {
      const double W = design_.weight[static_cast<std::size_t>(l)];
      for (int r = a; r < b; ++r) {
        const std::uint8_t* own = flags ? flags + static_cast<std::size_t>(r) * C + c0 : nullptr;
        const std::size_t row =
            static_cast<std::size_t>(l - 1) * n + static_cast<std::size_t>(r - a) * tc;
        const double* counts = w.counts.data() + row;
        const double* masses = w.masses.data() + row;
        double* scale = w.scale.data() + row;
        double* mass = w.mass.data() + row;
        auto define = [&](int c, bool centre_present) {
          const double N = counts[c];
          const bool defined = centre_present && N > 0.0;
          const double divisor = defined ? N : 1.0;
          const double s = W / divisor, m = W * masses[c] / divisor - 1.0;
          scale[c] = defined ? s : 0.0;
          mass[c] = defined && !deviations ? m : 0.0;
        };
        if (own == nullptr) {
          for (int c = 0; c < tc; ++c)
            define(c, true);
        } else {
          for (int c = 0; c < tc; ++c)
            define(c, own[c] != 0);
        }
      }
    }
    w.uniform.assign(static_cast<std::size_t>(L_), 0);
    w.uniform_scale.assign(static_cast<std::size_t>(L_), 0.0);
    w.uniform_mass.assign(static_cast<std::size_t>(L_), 0.0);
    for (int l = 1; l <= L_ && all_present; ++l) {
      const std::size_t at = static_cast<std::size_t>(l - 1) * n;
      const double s0 = w.scale[at], m0 = w.mass[at];
      bool same = true;
      for (std::size_t i = at; i < at + n && same; ++i)
        same = w.scale[i] == s0 && w.mass[i] == m0;
      w.uniform[l - 1] = same;
      w.uniform_scale[l - 1] = s0;
      w.uniform_mass[l - 1] = m0;
    }
    w.kept_for = all_present ? this : nullptr;
    w.kept_first = a;
    w.kept_end = b;
    w.kept_c0 = c0;
    w.kept_c1 = c1;
  }

  // The sums over the rings of the tile's own cells, in the places of the
  // fields of lags 1 .. L; where every lag takes one scale and one mass over
  // the tile, the rings apply them as they form the sums.
  const bool uniform = std::all_of(w.uniform.begin(), w.uniform.end(), [](char u) { return u; });
  if (uniform) {
    w.affine.resize(2 * static_cast<std::size_t>(L_));
    for (int l = 1; l <= L_; ++l) {
      w.affine[2 * (l - 1)] = w.uniform_scale[l - 1];
      w.affine[2 * (l - 1) + 1] = centre * w.uniform_mass[l - 1];
    }
  }
  const RowWindow values{w.y.data(), first, end};
  rings.sums(values, a, b, true, out + n, w.work, t0, t1, uniform ? w.affine.data() : nullptr);

  // Lag 0, the centre's own value; then each lag.
  for (int r = a; r < b; ++r) {
    const double* own = w.y.data() + static_cast<std::size_t>(r - first) * wc + t0;
    double* o = out + static_cast<std::size_t>(r - a) * tc;
    for (int c = 0; c < tc; ++c)
      o[c] = own[c];
  }
  if (uniform) return;
  for (int l = 1; l <= L_; ++l) {
    double* o = out + l * n;  // the ring sums S
    if (w.uniform[l - 1]) {
      const double scale = w.uniform_scale[l - 1], mass = centre * w.uniform_mass[l - 1];
      for (std::size_t i = 0; i < n; ++i)
        o[i] = scale * o[i] + mass;
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(l - 1) * n;
    const double* scale = w.scale.data() + at;
    const double* mass = w.mass.data() + at;
    for (std::size_t i = 0; i < n; ++i)
      o[i] = scale[i] * o[i] + centre * mass[i];
  }
}

}  // namespace varnock
