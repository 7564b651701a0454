#include "report/lattice_map_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "report/colour_bar.h"
#include "report/axis_scale.h"
#include "report/figure_frame.h"
#include "report/lattice_map_layout.h"

namespace varnock {
namespace {

// Lattices up to the classic 20 x 20 keep their cells drawn one by one (as
// vector shapes in the PDF and SVG); larger ones are drawn as an image.
constexpr int CELLS_DRAWN_ONE_BY_ONE = 20;
// The neutral grey of a missing cell, and of a pixel with no present cell.
constexpr Colour MISSING_COLOUR = LIGHT_GREY;
constexpr const char* MISSING_LABEL = "missing";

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
  for (double scale : MAP_PAGE_SCALES) {
    page = {MAP_PAGE_WIDTH_IN * scale, MAP_PAGE_HEIGHT_IN * scale};
    const MapLayout layout = best_map_layout(
        page.width_px() - 2 * MARGIN - (own ? 0 : MAP_BAR_ROOM),
        page.height_px() - MAP_FRAME_HEIGHT - 2 * MARGIN, n, std::max(1, model.rows),
        std::max(1, model.columns), least_width, MapRoom(own));
    if (layout.cell >= MAP_SMALLEST_CELL) break;
  }
  return page;
}

namespace {

// The image of each map as drawn: the collector's, reduced further where the
// map covers fewer pixels on this page than the image has.
std::vector<LatticeImage> drawn_images(const FigureModel& model, double cell) {
  const int R = std::max(1, model.rows), C = std::max(1, model.columns);
  const int rows = map_pixels(R, cell), columns = map_pixels(C, cell);
  std::vector<LatticeImage> images;
  for (const LatticeImage& given : model.lattices) {
    LatticeImage image = given;
    if (image.rows == 0) image.rows = R;
    if (image.columns == 0) image.columns = C;
    if (image.rows > rows || image.columns > columns) {
      image = reduced_image(image, std::min(rows, image.rows), std::min(columns, image.columns));
    }
    images.push_back(std::move(image));
  }
  return images;
}

// Draws `image` as a raster of its pixels stretched over the map (w x h on
// the page), each pixel one colour: sharp cells where a pixel is a cell.
void draw_raster(Canvas& canvas, cairo_t* cr, const LatticeImage& image, double x, double y,
                 double w, double h, const std::function<Colour(double)>& colour_of) {
  // Maps too many for their page have no room at all: nothing to draw (a
  // scale of 0 would put cairo in an error state and lose the figure).
  if (!(w > 0 && h > 0)) return;
  cairo_surface_t* raster =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.columns, image.rows);
  if (cairo_surface_status(raster) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(raster);
    canvas.fill_rect(x, y, w, h, MISSING_COLOUR);
    return;
  }
  cairo_surface_flush(raster);
  unsigned char* data = cairo_image_surface_get_data(raster);
  const int stride = cairo_image_surface_get_stride(raster);
  for (int r = 0; r < image.rows; ++r) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(r) * stride);
    for (int c = 0; c < image.columns; ++c) {
      const double v = image.values[static_cast<std::size_t>(r) * image.columns + c];
      const Colour k = std::isfinite(v) ? colour_of(v) : MISSING_COLOUR;
      auto byte = [](double f) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0, 1.0) * 255));
      };
      row[c] = byte(k.r) << 16 | byte(k.g) << 8 | byte(k.b);
    }
  }
  cairo_surface_mark_dirty(raster);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / image.columns, h / image.rows);
  cairo_set_source_surface(cr, raster, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(raster);
}

// The grey of a missing cell beside the colour bar, below it.
void draw_missing_key(Canvas& canvas, double x, double y) {
  const double side = COLOUR_BAR_WIDTH;
  canvas.fill_rect(x, y, side, side, MISSING_COLOUR);
  canvas.stroke_rect(x, y, side, side, 1.0, MID_GREY);
  canvas.font(TICK_SIZE);
  canvas.text(MISSING_LABEL, {x + side + pt(5), y + side / 2}, Align::START, Baseline::MIDDLE,
              DARK_GREY);
}

}  // namespace

void draw_lattice_maps(cairo_t* cr, PageSize page, const FigureModel& model) {
  Canvas canvas(cr);
  const int R = std::max(1, model.rows), C = std::max(1, model.columns);
  // One scale for all times, or one per time: each time's pattern shows even
  // where a trend runs through the times.
  const bool own = own_scales(model);
  const bool raster = R > CELLS_DRAWN_ONE_BY_ONE || C > CELLS_DRAWN_ONE_BY_ONE;
  bool missing = false;
  bool averaged = false;
  for (const LatticeImage& image : model.lattices) {
    missing = missing || image.missing > 0;
    averaged = averaged || (image.rows != 0 && image.rows < R) ||
               (image.columns != 0 && image.columns < C);
  }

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
  // With a bar per map the grey of the missing cells has its key in the
  // legend; with one bar, below the bar.
  if (missing && own)
    legend.push_back({Swatch::AREA, MISSING_COLOUR, Marker::CIRCLE, 1.0, MISSING_LABEL});
  std::string subtitle = "Analysed data at each sample time";
  if (colour_label(model) != "value") subtitle = "Analysed data (" + colour_label(model) + ") at each sample time";
  subtitle += own ? ", each time on its own colour scale" : ", on one colour scale";
  if (model.temporal_differencing) subtitle += "; time t shows time t + 1 minus time t";
  // The maps of as many times as the page shows at a legible size, the first
  // ones, sized as lattice_maps_page sized the page.
  const double least_width = widest_title(canvas, model);
  const double bar_room = own ? 0 : MAP_BAR_ROOM;
  const MapRoom room(own);
  const int given = std::max(1, static_cast<int>(model.lattices.size()));
  const int n =
      maps_shown(page.width_px() - 2 * MARGIN - bar_room,
                 page.height_px() - MAP_FRAME_HEIGHT - 2 * MARGIN, given, R, C, least_width, room);
  const int times = std::max(given, model.lattice_times);
  std::vector<std::string> notes;
  if (n < times) {
    notes.push_back("the first " + std::to_string(n) + " of " + std::to_string(times) +
                    " times (no more fit the page)");
  }
  if (averaged) notes.push_back("each pixel: the mean of the present cells it covers");
  std::string note;
  for (const std::string& piece : notes)
    note += (note.empty() ? "" : "; ") + piece;
  const Rect content = draw_frame(canvas, page, model, subtitle, legend, note);

  const MapLayout layout =
      best_map_layout(content.w - bar_room, content.h, n, R, C, least_width, room);
  const double cell = layout.cell;
  std::vector<LatticeImage> images = drawn_images(model, cell);
  images.resize(std::min(images.size(), static_cast<std::size_t>(n)));
  const double map_w = room.left + std::max(C * cell, least_width) + room.right + MAP_GAP;
  const double map_h = room.above + R * cell + room.below + MAP_GAP;
  // The block of maps and the colour bar beside it, centred together.
  const double x0 = content.x + (content.w - bar_room - layout.columns * map_w) / 2;
  const double bar_x = x0 + layout.columns * map_w + pt(4);
  const double y0 = content.y + (content.h - layout.rows * map_h) / 2;

  // The colour scale over the values drawn (present cells only).
  std::vector<const LatticeImage*> all;
  for (const LatticeImage& image : images)
    all.push_back(&image);
  double low = 0, high = 0;
  value_range(all, low, high);
  bool constant = high - low <= 0;
  auto fraction = [&](double v) { return constant ? 0.5 : (v - low) / (high - low); };

  canvas.font(TICK_SIZE);
  const double digit_h = canvas.line_height();
  // Row and column numbers stand apart by their height or width and a clear gap.
  const double number_w = canvas.text_width(std::to_string(C)) + pt(6);
  const std::vector<int> row_numbers = thinned_labels(1, R, cell, digit_h * 0.9);
  const std::vector<int> column_numbers = thinned_labels(1, C, cell, number_w);

  for (std::size_t i = 0; i < images.size(); ++i) {
    const LatticeImage& image = images[i];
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

    if (raster) {
      draw_raster(canvas, cr, image, mx, my, C * cell, R * cell,
                  [&](double v) { return sequential_colour(fraction(v)); });
    } else {
      for (int r = 0; r < R; ++r) {
        for (int c = 0; c < C; ++c) {
          const std::size_t k = static_cast<std::size_t>(r * C + c);
          const double v = k < image.values.size() ? image.values[k] : NAN;
          const Colour colour = std::isfinite(v) ? sequential_colour(fraction(v)) : MISSING_COLOUR;
          // A hair wider than the cell, so that no seam shows between cells.
          canvas.fill_rect(mx + c * cell, my + r * cell, cell + 0.5, cell + 0.5, colour);
        }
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
  if (missing) draw_missing_key(canvas, bar_x, bar.top + bar.height + pt(10));
}

}  // namespace varnock
