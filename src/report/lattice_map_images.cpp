#include "report/lattice_map_images.h"

#include <cmath>
#include <limits>

#include "report/lattice_map_layout.h"

namespace varnock {
namespace {

// Adds the present values of one time to the pixel sums; `values` is the
// time's storage in the series' own type.
template <typename Value>
void add_time(const Value* values, const std::uint8_t* present, int R, int C,
              const std::vector<int>& row_pixel, const std::vector<int>& column_pixel, int columns,
              std::vector<double>& sum, std::vector<std::uint32_t>& count) {
  for (int r = 0; r < R; ++r) {
    const std::size_t first = static_cast<std::size_t>(r) * C;
    double* row_sum = sum.data() + static_cast<std::size_t>(row_pixel[r]) * columns;
    std::uint32_t* row_count = count.data() + static_cast<std::size_t>(row_pixel[r]) * columns;
    for (int c = 0; c < C; ++c) {
      if (present != nullptr && present[first + c] == 0) continue;
      row_sum[column_pixel[c]] += static_cast<double>(values[first + c]);
      ++row_count[column_pixel[c]];
    }
  }
}

}  // namespace

LatticeImage series_map_image(const LatticeSeries& series, int time, int rows, int columns) {
  const int R = series.rows(), C = series.columns();
  LatticeImage image;
  image.time = time;
  image.rows = rows;
  image.columns = columns;
  image.missing = series.cells_per_time() - series.present_count(time);
  const std::uint8_t* present = series.present_time(time);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (rows == R && columns == C) {
    image.values.resize(series.cells_per_time());
    const std::size_t first = series.index(time, 1, 1);
    for (std::size_t k = 0; k < image.values.size(); ++k)
      image.values[k] = present != nullptr && present[k] == 0 ? nan : series.value_at(first + k);
    return image;
  }
  const auto n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  std::vector<double> sum(n, 0.0);
  image.present.assign(n, 0);
  const std::vector<int> row_pixel = pixel_of_cell(R, rows);
  const std::vector<int> column_pixel = pixel_of_cell(C, columns);
  if (series.value_type() == LatticeSeries::ValueType::BINARY32) {
    add_time(series.binary32_time(time), present, R, C, row_pixel, column_pixel, columns, sum,
             image.present);
  } else {
    add_time(series.binary64_time(time), present, R, C, row_pixel, column_pixel, columns, sum,
             image.present);
  }
  image.values.resize(n);
  for (std::size_t k = 0; k < n; ++k)
    image.values[k] = image.present[k] == 0 ? nan : sum[k] / image.present[k];
  return image;
}

}  // namespace varnock
