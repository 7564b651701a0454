#include "report/lattice_map_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/colour_bar.h"
#include "report/axis_scale.h"
#include "report/figure_frame.h"

namespace varnock {
namespace {

constexpr double BAR_WIDTH = COLOUR_BAR_WIDTH;
constexpr double SMALLEST_CELL = 16;  // pixels: below this the page grows
constexpr double LARGEST_CELL = pt(28);
constexpr double GAP = pt(10);  // between maps

// The room of one map beside its cells: row numbers on the left, column
// numbers below, the time and the note of a time without variation above.
// With a colour scale per time, each map has its own small bar on its right.
constexpr double SMALL_BAR_WIDTH = pt(6);
constexpr double SMALL_BAR_ROOM = pt(40);

struct MapRoom {
  double left = pt(16), below = TICK_SIZE * 1.4, above = LABEL_SIZE * 1.3 + TICK_SIZE * 1.25;
  double right = 0;
  explicit MapRoom(bool own_bar) : right(own_bar ? SMALL_BAR_ROOM : 0) {}
};

struct Layout {
  int columns = 1;  // maps side by side
  int rows = 1;
  double cell = 0;
};

// The layout with the largest cells; no map is narrower than `least_width`,
// its widest title.
Layout best_layout(double width, double height, int maps, int R, int C, double least_width,
                   const MapRoom& room) {
  Layout best;
  for (int g = 1; g <= maps; ++g) {
    const int rows = (maps + g - 1) / g;
    if (g > 1 && g * (room.left + least_width + room.right + GAP) > width) break;
    const double cw = (width - g * (room.left + room.right + GAP)) / (g * C);
    const double ch = (height - rows * (room.above + room.below + GAP)) / (rows * R);
    const double cell = std::min({cw, ch, LARGEST_CELL});
    if (cell > best.cell) best = {g, rows, cell};
  }
  return best;
}

// The space the frame and the colour bar take, as drawn.
constexpr double FRAME_HEIGHT = pt(110);
constexpr double BAR_ROOM = pt(70);

// The widest title of a map: its time, or the note of a time without variation.
double widest_title(Canvas& canvas, const FigureModel& model) {
  double widest = 0;
  canvas.font(LABEL_SIZE);
  for (const LatticeImage& image : model.lattices)
    widest = std::max(widest, canvas.text_width("time " + std::to_string(image.time)));
  canvas.font(TICK_SIZE);
  if (!model.no_variation.empty()) widest = std::max(widest, canvas.text_width("no variation"));
  return widest;
}

// The numbers to label among 1 .. n: all of them when labels `needed` pixels
// apart fit every cell, else the odd ones, else 1 and every 5th or 10th.
std::vector<int> labelled(int n, double cell, double needed) {
  int step = 10;
  for (int s : {1, 2, 5}) {
    if (s * cell >= needed) {
      step = s;
      break;
    }
  }
  std::vector<int> numbers;
  for (int i = 1; i <= n; ++i) {
    const bool on_step = step == 2 ? i % 2 == 1 : (i == 1 || i % step == 0);
    // A multiple too close to the label 1 is left out.
    if (on_step && (i == 1 || step == 2 || (i - 1) * cell >= needed)) numbers.push_back(i);
  }
  return numbers;
}

std::string value_label(double v, double step) {
  return with_minus_signs(tick_label(v, step));
}

// A parameter of the run, "" when the model has none of that name.
std::string parameter(const FigureModel& model, const char* name) {
  for (const RunParameter& p : model.parameters)
    if (p.name == name) return p.value;
  return "";
}

// What the colours show: the values, or their transformation ("logistic"),
// differenced where the run differenced them.
std::string colour_label(const FigureModel& model) {
  const std::string transform = parameter(model, "transform");
  std::string label = transform.empty() || transform == "none" ? "value" : transform;
  if (parameter(model, "temporal_diff") == "true" || parameter(model, "spatial_diff") == "true") {
    label += ", diff.";
  }
  return label;
}

bool own_scales(const FigureModel& model) {
  return model.settings.map_scale_per_time && model.lattices.size() > 1;
}

// The range of the finite values of `images`; 0 .. 0 when there are none.
void value_range(const std::vector<const LatticeImage*>& images, double& low, double& high) {
  low = INFINITY;
  high = -INFINITY;
  for (const LatticeImage* image : images) {
    for (double v : image->values) {
      if (!std::isfinite(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (!(low <= high)) low = high = 0;
}

// A map's own colour bar, as tall as the map: its lowest and highest value at
// the foot and the top.
void draw_small_bar(Canvas& canvas, double x, double top, double h, double low, double high) {
  const bool constant = high - low <= 0;
  const int steps = 50;
  for (int i = 0; i < steps; ++i) {
    const double f = (i + 0.5) / steps;
    canvas.fill_rect(x, top + h * (1.0 - static_cast<double>(i + 1) / steps), SMALL_BAR_WIDTH,
                     h / steps + 0.5, sequential_colour(constant ? 0.5 : f));
  }
  canvas.stroke_rect(x, top, SMALL_BAR_WIDTH, h, 0.8, MID_GREY);
  canvas.font(TICK_SIZE * 0.85);
  const double step = constant ? 0.0001 : nice_scale(low, high, 5).step / 10;
  const double lx = x + SMALL_BAR_WIDTH + pt(2);
  if (constant) {
    canvas.text(value_label(low, step), {lx, top + h / 2}, Align::START, Baseline::MIDDLE, DARK_GREY);
    return;
  }
  canvas.text(value_label(high, step), {lx, top}, Align::START, Baseline::TOP, DARK_GREY);
  canvas.text(value_label(low, step), {lx, top + h}, Align::START, Baseline::BOTTOM, DARK_GREY);
}

}  // namespace

PageSize lattice_maps_page(const FigureModel& model) {
  const int n = std::max(1, static_cast<int>(model.lattices.size()));
  // The titles are measured on a scratch surface: text has the same size on
  // every surface.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  Canvas canvas(cr);
  const double least_width = widest_title(canvas, model);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  PageSize page;
  const bool own = own_scales(model);
  for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
    page = {8.0 * scale, 6.0 * scale};
    const Layout layout = best_layout(
        page.width_px() - 2 * MARGIN - (own ? 0 : BAR_ROOM),
        page.height_px() - FRAME_HEIGHT - 2 * MARGIN, n, std::max(1, model.rows),
        std::max(1, model.columns), least_width, MapRoom(own));
    if (layout.cell >= SMALLEST_CELL) break;
  }
  return page;
}

void draw_lattice_maps(cairo_t* cr, PageSize page, const FigureModel& model) {
  Canvas canvas(cr);
  const int R = std::max(1, model.rows), C = std::max(1, model.columns);
  // One scale for all times, or one per time: each time's pattern shows even
  // where a trend runs through the times.
  const bool own = own_scales(model);
  std::vector<const LatticeImage*> all;
  for (const LatticeImage& image : model.lattices)
    all.push_back(&image);
  double low = 0, high = 0;
  value_range(all, low, high);
  bool constant = high - low <= 0;
  auto fraction = [&](double v) { return constant ? 0.5 : (v - low) / (high - low); };

  std::vector<LegendEntry> legend;
  if (!model.barriers.empty()) {
    std::string label = "barrier between columns:";
    for (const Barrier& b : model.barriers) {
      char strength[32];
      std::snprintf(strength, sizeof strength, "%g", b.strength);
      label += " " + std::to_string(b.column) + "|" + std::to_string(b.column + 1) + " (" +
               with_minus_signs(strength) + ")";
    }
    legend.push_back({Swatch::BARRIER, BLACK, Marker::CIRCLE, 1.0, label});
  }
  std::string subtitle = "Analysed data at each sample time";
  if (colour_label(model) != "value") subtitle = "Analysed data (" + colour_label(model) + ") at each sample time";
  subtitle += own ? ", each time on its own colour scale" : ", on one colour scale";
  if (model.temporal_differencing) subtitle += "; time t shows time t + 1 minus time t";
  const Rect content = draw_frame(canvas, page, model, subtitle, legend);

  const int n = std::max(1, static_cast<int>(model.lattices.size()));
  const double least_width = widest_title(canvas, model);
  const double bar_room = own ? 0 : BAR_ROOM;
  const MapRoom room(own);
  const Layout layout = best_layout(content.w - bar_room, content.h, n, R, C, least_width, room);
  const double cell = layout.cell;
  const double map_w = room.left + std::max(C * cell, least_width) + room.right + GAP;
  const double map_h = room.above + R * cell + room.below + GAP;
  // The block of maps and the colour bar beside it, centred together.
  const double x0 = content.x + (content.w - bar_room - layout.columns * map_w) / 2;
  const double bar_x = x0 + layout.columns * map_w + pt(4);
  const double y0 = content.y + (content.h - layout.rows * map_h) / 2;

  canvas.font(TICK_SIZE);
  const double digit_h = canvas.line_height();
  // Column numbers stand apart by their width and a clear gap.
  const double number_w = canvas.text_width(std::to_string(C)) + pt(6);
  const std::vector<int> row_numbers = labelled(R, cell, digit_h * 0.9);
  const std::vector<int> column_numbers = labelled(C, cell, number_w);

  for (std::size_t i = 0; i < model.lattices.size(); ++i) {
    const LatticeImage& image = model.lattices[i];
    const int gc = static_cast<int>(i) % layout.columns, gr = static_cast<int>(i) / layout.columns;
    const double mx = x0 + gc * map_w + room.left;
    const double my = y0 + gr * map_h + room.above;
    if (own) {
      value_range({&image}, low, high);
      constant = high - low <= 0;
    }

    // The subtitle says what a time is with temporal differencing.
    canvas.font(TICK_SIZE);
    const double note_room = canvas.line_height();
    if (!model.varies(image.time)) {
      canvas.text("no variation", {mx + C * cell / 2, my - pt(1)}, Align::CENTRE, Baseline::BOTTOM,
                  DARK_GREY);
    }
    canvas.font(LABEL_SIZE);
    canvas.text("time " + std::to_string(image.time), {mx + C * cell / 2, my - pt(1) - note_room},
                Align::CENTRE, Baseline::BOTTOM);

    for (int r = 0; r < R; ++r) {
      for (int c = 0; c < C; ++c) {
        const std::size_t k = static_cast<std::size_t>(r * C + c);
        const double v = k < image.values.size() ? image.values[k] : NAN;
        const Colour colour = std::isfinite(v) ? sequential_colour(fraction(v)) : LIGHT_GREY;
        // A hair wider than the cell, so that no seam shows between cells.
        canvas.fill_rect(mx + c * cell, my + r * cell, cell + 0.5, cell + 0.5, colour);
      }
    }
    canvas.stroke_rect(mx, my, C * cell, R * cell, 1.0, DARK_GREY);
    for (const Barrier& b : model.barriers) {
      if (b.column < 1 || b.column >= C) continue;
      const double x = mx + b.column * cell;
      canvas.line({x, my - pt(2)}, {x, my + R * cell + pt(2)}, pt(3.5), WHITE);
      canvas.line({x, my - pt(2)}, {x, my + R * cell + pt(2)}, pt(2), BLACK);
    }
    canvas.font(TICK_SIZE);
    for (int r : row_numbers) {
      canvas.text(std::to_string(r), {mx - pt(2), my + (r - 0.5) * cell}, Align::END,
                  Baseline::MIDDLE, DARK_GREY);
    }
    for (int c : column_numbers) {
      canvas.text(std::to_string(c), {mx + (c - 0.5) * cell, my + R * cell + pt(1)}, Align::CENTRE,
                  Baseline::TOP, DARK_GREY);
    }
    if (own) draw_small_bar(canvas, mx + C * cell + pt(4), my, R * cell, low, high);
  }
  if (own) return;

  // The colour bar: low at the foot, high at the top, ticks inside the range.
  ColourBar bar;
  bar.x = bar_x;
  bar.height = std::min(content.h * 0.8, pt(240));
  bar.top = content.y + (content.h - bar.height) / 2;
  bar.colour_at = [constant](double f) { return sequential_colour(constant ? 0.5 : f); };
  if (constant) {
    bar.labels.push_back({bar.top + bar.height / 2, value_label(low, 0.0001), false});
  } else {
    const AxisScale ticks = nice_scale(low, high, 5);
    for (double t : ticks.ticks) {
      if (t < low - 1e-9 * (high - low) || t > high + 1e-9 * (high - low)) continue;
      bar.labels.push_back(
          {bar.top + bar.height * (1.0 - fraction(t)), value_label(t, ticks.step), true});
    }
  }
  bar.title = colour_label(model);
  bar.title_size = LABEL_SIZE;
  bar.title_gap = pt(4);
  draw_colour_bar(canvas, bar);
}

}  // namespace varnock
