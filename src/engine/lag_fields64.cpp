#include "engine/lag_fields64.h"

#include <algorithm>

namespace varnock {

LagFields64::LagFields64(const LatticeDesign& design)
    : design_(design), rings_(design), L_(design.max_lag) {}

// With y = x - centre over the present neighbours q (factors f_q, count n), a
// centre's weighted neighbour mean minus the centre is
//   (W / n) * sum(f_q y_q) + centre * (W * sum(f_q) / n - 1)
// (with weight_deviations the factors multiply the deviations themselves and
// the second term is 0): the sums run over centred values, free of
// cancellation when the data sit far from 0; the second term depends on the
// present cells alone.
void LagFields64::compute(const LatticeSeries& series, int t, int a, int b, double centre,
                          double* out, FieldWork& w) const {
  const int C = series.columns(), R = series.rows();
  const int first = std::max(a - halo(), 0), end = std::min(b + halo(), R);
  const std::size_t wn = static_cast<std::size_t>(end - first) * C;
  const std::size_t n = static_cast<std::size_t>(b - a) * C;
  const std::size_t offset = static_cast<std::size_t>(first) * C;
  const bool all_present = series.all_present();

  // The window's centred values, 0 where missing, and its presence.
  w.y.resize(wn);
  if (const double* x = series.binary64_time(t)) {
    for (std::size_t i = 0; i < wn; ++i)
      w.y[i] = x[offset + i] - centre;
  } else {
    const float* x32 = series.binary32_time(t);
    for (std::size_t i = 0; i < wn; ++i)
      w.y[i] = static_cast<double>(x32[offset + i]) - centre;
  }
  const std::uint8_t* flags = series.present_time(t);
  if (flags) {
    w.present.resize(wn);
    for (std::size_t i = 0; i < wn; ++i) {
      w.present[i] = flags[offset + i];
      if (!flags[offset + i]) w.y[i] = 0.0;
    }
  }

  const std::size_t ln = static_cast<std::size_t>(L_) * n;
  w.sums.resize(ln);
  const RowWindow values{w.y.data(), first, end};
  rings_.sums(values, a, b, true, w.sums.data(), w.work);
  // Lag 0: the centre's own value.
  const std::size_t centre_at = static_cast<std::size_t>(a - first) * C;
  const std::uint8_t* own_flags = flags ? flags + static_cast<std::size_t>(a) * C : nullptr;
  if (!all_present || w.kept_first != a || w.kept_end != b) {
    if (all_present) w.present.assign(wn, 1.0);
    const RowWindow presence{w.present.data(), first, end};
    w.counts.resize(ln);
    rings_.sums(presence, a, b, false, w.counts.data(), w.work);
    if (design_.barrier) {
      w.masses.resize(ln);
      rings_.sums(presence, a, b, true, w.masses.data(), w.work);
    } else {
      w.masses = w.counts;
    }
    w.scale.resize(ln);
    w.mass.resize(ln);
    for (int l = 1; l <= L_; ++l) {
      const double W = design_.weight[static_cast<std::size_t>(l)];
      const std::size_t at = static_cast<std::size_t>(l - 1) * n;
      for (std::size_t i = 0; i < n; ++i) {
        const double N = w.counts[at + i];
        const bool centre_present = own_flags == nullptr || own_flags[i] != 0;
        const bool defined = centre_present && N > 0.0;
        w.scale[at + i] = defined ? W / N : 0.0;
        w.mass[at + i] = defined && !design_.weight_deviations ? W * w.masses[at + i] / N - 1.0 : 0.0;
      }
    }
    w.kept_first = all_present ? a : -1;
    w.kept_end = all_present ? b : -1;
  }

  const double* own = w.y.data() + centre_at;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = own[i];
  for (int l = 1; l <= L_; ++l) {
    const std::size_t at = static_cast<std::size_t>(l - 1) * n;
    const double* S = w.sums.data() + at;
    const double* scale = w.scale.data() + at;
    const double* mass = w.mass.data() + at;
    double* o = out + l * n;
    for (std::size_t i = 0; i < n; ++i)
      o[i] = scale[i] * S[i] + centre * mass[i];
  }
}

}  // namespace varnock
