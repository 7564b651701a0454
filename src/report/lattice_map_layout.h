// The arrangement of the lattice maps on their page (how many maps side by
// side, how large a cell is drawn) and the reduction of a map's image to fewer
// pixels. Nothing here draws, so that the figure collector can size the
// images it keeps before the figures module is loaded.
#pragma once

#include <vector>

#include "report/figure_model.h"
#include "report/figure_units.h"

namespace varnock {

inline constexpr double MAP_SMALLEST_CELL = 16;  // pixels: below this the page grows
inline constexpr double MAP_LARGEST_CELL = pt(28);
inline constexpr double MAP_GAP = pt(10);  // between maps
// The space the frame and the common colour bar take, as drawn.
inline constexpr double MAP_FRAME_HEIGHT = pt(110);
inline constexpr double MAP_BAR_ROOM = pt(70);
// With a colour scale per time, each map has its own small bar on its right.
inline constexpr double SMALL_BAR_WIDTH = pt(6);
inline constexpr double SMALL_BAR_ROOM = pt(40);
// The page is 8 x 6 inches times the first of these at which a cell is at
// least MAP_SMALLEST_CELL, else times the last.
inline constexpr double MAP_PAGE_SCALES[] = {1.0, 1.25, 1.5, 1.75, 2.0};
inline constexpr double MAP_PAGE_WIDTH_IN = 8.0, MAP_PAGE_HEIGHT_IN = 6.0;

// The room of one map beside its cells: row numbers on the left, column
// numbers below, the time and the note of a time without variation above,
// its own colour bar on the right when it has one.
struct MapRoom {
  double left = pt(16), below = TICK_SIZE * 1.4, above = LABEL_SIZE * 1.3 + TICK_SIZE * 1.25;
  double right = 0;
  explicit MapRoom(bool own_bar) : right(own_bar ? SMALL_BAR_ROOM : 0) {}
};

struct MapLayout {
  int columns = 1;  // maps side by side
  int rows = 1;
  double cell = 0;  // pixels a side
};

// The layout of `maps` maps of R x C cells in width x height pixels with the
// largest cells; no map is narrower than `least_width`, its widest title.
MapLayout best_map_layout(double width, double height, int maps, int R, int C, double least_width,
                          const MapRoom& room);

// A map is drawn at least this many pixels along its longer side; a page
// that cannot hold every time's map so shows the first times that fit.
inline constexpr double MAP_SMALLEST_SIDE = 48;

// How many of `maps` maps of R x C cells the layout of width x height pixels
// shows with each at least MAP_SMALLEST_SIDE pixels along its longer side
// (at least 1, at most `maps`).
int maps_shown(double width, double height, int maps, int R, int C, double least_width,
               const MapRoom& room);

// The pixels of an image of `cells` cells shown `cell` pixels a cell: one a
// cell when a cell is at least a pixel, else as many as the map covers (at
// least 1).
int map_pixels(int cells, double cell);

// The most pixels a map of a rows x columns lattice can cover on the largest
// page of `maps` maps, under either colour-scale setting and with titles of
// no width: an image of this size shows all the page can. `shown`: how many
// of the maps that page shows at most (maps_shown).
struct PixelGrid {
  int rows = 1, columns = 1;
  int shown = 1;
};
PixelGrid map_pixel_bound(int rows, int columns, int maps);

// The block of source rows (or columns) behind each of `pixels` pixels of an
// image of `cells` cells: cell k lies in pixel k * pixels / cells (0-based),
// so the blocks partition the cells and differ in size by at most one.
std::vector<int> pixel_of_cell(int cells, int pixels);

// `image` (image.rows x image.columns pixels) reduced to rows x columns
// pixels, each the mean of the present cells behind the source pixels it
// takes, weighted by their present counts; NaN where none is present.
// Needs rows <= image.rows and columns <= image.columns.
LatticeImage reduced_image(const LatticeImage& image, int rows, int columns);

}  // namespace varnock
