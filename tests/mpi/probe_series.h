// The seeded lattice series of the MPI band probe and of the test that checks
// it: values of widely different magnitudes, so that sums added in another
// order differ in their last bits, and a sprinkling of missing cells.
#pragma once

#include <cmath>
#include <cstdint>

#include "data/lattice_series.h"

namespace varnock::testing {

inline std::uint64_t probe_mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Every cell of a rows x columns x times series: a value in (0, 1) times a
// power of two from 2^-20 to 2^20; with `missing`, about one cell in 17 is
// missing.
inline LatticeSeries probe_series(int rows, int columns, int times, bool missing,
                                  LatticeSeries::ValueType type) {
  LatticeSeries s(rows, columns, times, type);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::uint64_t h = probe_mix(i);
    if (missing && h % 17 == 3) {
      s.set_missing_at(i);
      continue;
    }
    const double unit = static_cast<double>(h >> 11) * 0x1p-53;
    s.set_value_at(i, std::ldexp(unit, static_cast<int>((h >> 3) % 41) - 20));
  }
  return s;
}

}  // namespace varnock::testing
