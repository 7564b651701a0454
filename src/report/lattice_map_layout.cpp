#include "report/lattice_map_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace varnock {

MapLayout best_map_layout(double width, double height, int maps, int R, int C, double least_width,
                          const MapRoom& room) {
  MapLayout best;
  for (int g = 1; g <= maps; ++g) {
    const int rows = (maps + g - 1) / g;
    if (g > 1 && g * (room.left + least_width + room.right + MAP_GAP) > width) break;
    const double cw =
        (width - g * (room.left + room.right + MAP_GAP)) / (g * static_cast<double>(C));
    const double ch =
        (height - rows * (room.above + room.below + MAP_GAP)) / (rows * static_cast<double>(R));
    const double cell = std::min({cw, ch, MAP_LARGEST_CELL});
    if (cell > best.cell) best = {g, rows, cell};
  }
  return best;
}

int maps_shown(double width, double height, int maps, int R, int C, double least_width,
               const MapRoom& room) {
  const auto fits = [&](int n) {
    return best_map_layout(width, height, n, R, C, least_width, room).cell * std::max(R, C) >=
           MAP_SMALLEST_SIDE;
  };
  if (maps <= 1 || fits(maps)) return std::max(1, maps);
  // Fewer maps have larger cells: the largest count that fits, by bisection.
  int low = 1, high = maps;  // low is taken to fit, high does not
  while (high - low > 1) {
    const int mid = low + (high - low) / 2;
    (fits(mid) ? low : high) = mid;
  }
  return low;
}

int map_pixels(int cells, double cell) {
  if (cell >= 1.0) return cells;
  return std::clamp(static_cast<int>(std::floor(cells * cell)), 1, cells);
}

PixelGrid map_pixel_bound(int rows, int columns, int maps) {
  const double scale = MAP_PAGE_SCALES[std::size(MAP_PAGE_SCALES) - 1];
  const double width = std::lround(MAP_PAGE_WIDTH_IN * scale * FIGURE_DPI) - 2 * MARGIN;
  const double height =
      std::lround(MAP_PAGE_HEIGHT_IN * scale * FIGURE_DPI) - MAP_FRAME_HEIGHT - 2 * MARGIN;
  const int R = std::max(1, rows), C = std::max(1, columns);
  double cell = 0;
  int shown = 1;
  for (bool own : {false, true}) {
    const double w = width - (own ? 0 : MAP_BAR_ROOM);
    const int n = maps_shown(w, height, std::max(1, maps), R, C, 0.0, MapRoom(own));
    shown = std::max(shown, n);
    cell = std::max(cell, best_map_layout(w, height, n, R, C, 0.0, MapRoom(own)).cell);
  }
  return {map_pixels(R, cell), map_pixels(C, cell), shown};
}

std::vector<int> pixel_of_cell(int cells, int pixels) {
  std::vector<int> pixel(static_cast<std::size_t>(std::max(0, cells)));
  for (int k = 0; k < cells; ++k)
    pixel[static_cast<std::size_t>(k)] =
        static_cast<int>(static_cast<std::int64_t>(k) * pixels / cells);
  return pixel;
}

LatticeImage reduced_image(const LatticeImage& image, int rows, int columns) {
  LatticeImage out;
  out.time = image.time;
  out.rows = rows;
  out.columns = columns;
  out.missing = image.missing;
  const auto n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  std::vector<double> sum(n, 0.0);
  out.present.assign(n, 0);
  const std::vector<int> row_pixel = pixel_of_cell(image.rows, rows);
  const std::vector<int> column_pixel = pixel_of_cell(image.columns, columns);
  for (int r = 0; r < image.rows; ++r) {
    for (int c = 0; c < image.columns; ++c) {
      const std::size_t from = static_cast<std::size_t>(r) * image.columns + c;
      const double v = image.values[from];
      const std::uint32_t weight =
          image.present.empty() ? (std::isnan(v) ? 0u : 1u) : image.present[from];
      if (weight == 0) continue;
      const std::size_t to = static_cast<std::size_t>(row_pixel[r]) * columns + column_pixel[c];
      sum[to] += v * weight;
      out.present[to] += weight;
    }
  }
  out.values.resize(n);
  for (std::size_t k = 0; k < n; ++k)
    out.values[k] =
        out.present[k] == 0 ? std::numeric_limits<double>::quiet_NaN() : sum[k] / out.present[k];
  return out;
}

}  // namespace varnock
