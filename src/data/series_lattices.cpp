#include "data/series_lattices.h"

#include <cassert>

namespace varnock {

LatticeSeries classic_series(int rows, int columns, int times) {
  if (rows < 1 || columns < 1 || times < 1) return LatticeSeries();
  return LatticeSeries(rows, columns, times);
}

void load_lattice(const LatticeSeries& series, int time, SPACE& lattice) {
  assert(series.rows() <= RMAX && series.columns() <= CMAX && series.all_present());
  for (int r = 1; r <= series.rows(); ++r) {
    for (int c = 1; c <= series.columns(); ++c)
      lattice(r, c) = series.value(time, r, c);
  }
}

void store_lattice(const SPACE& lattice, int time, LatticeSeries& series) {
  for (int r = 1; r <= series.rows(); ++r) {
    for (int c = 1; c <= series.columns(); ++c)
      series.set_value(time, r, c, static_cast<long double>(lattice(r, c)));
  }
}

std::vector<double> analysed_lattices(const LatticeSeries& series) {
  std::vector<double> values(series.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = series.value_at(i);
  return values;
}

}  // namespace varnock
