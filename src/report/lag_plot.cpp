#include "report/lag_plot.h"

#include <algorithm>
#include <cmath>

namespace varnock {
namespace {

// Ticks closer than this stand only at the labelled lags.
constexpr double MIN_TICK_SPACING = pt(3);
// A marker's size where the slots are wide; below the smallest the markers
// are left out.
constexpr double MARKER_SIZE = pt(5);
constexpr double SMALLEST_MARKER = pt(2);

// Lag l stands in the middle of its slot; the slots fill the width.
double lag_x(const LagPlot& plot, Rect r, double lag) {
  const int n = plot.last_lag - plot.first_lag + 1;
  return r.x + (lag - plot.first_lag + 0.5) / n * r.w;
}

// The points of `values` over the plot's lags, split where a value is missing.
std::vector<std::vector<Point>> runs_of(const LagPlot& plot, Rect r, const LagSeries& values) {
  std::vector<std::vector<Point>> runs(1);
  for (int l = plot.first_lag; l <= plot.last_lag; ++l) {
    const double v = lag_value(values, l);
    if (std::isnan(v)) {
      if (!runs.back().empty()) runs.emplace_back();
      continue;
    }
    runs.back().push_back({lag_x(plot, r, l), plot.y.map(v, r.bottom(), r.y)});
  }
  return runs;
}

// The plotting area's width inside a panel of width `area_width`.
double plotting_width(Canvas& canvas, double area_width, const LagPlot& plot) {
  return area_width - y_label_room(canvas, plot.y) - pt(2);
}

double marker_size(double slot) {
  return std::min(MARKER_SIZE, slot * 0.8);
}

}  // namespace

std::vector<Point> band_edge(const LagPlot& plot, Rect r, const LagSeries& values,
                             Stroke edges) {
  std::vector<Point> edge;
  const int n = plot.last_lag - plot.first_lag + 1;
  const double half = r.w / n / 2;
  for (int l = plot.first_lag; l <= plot.last_lag; ++l) {
    const double v = lag_value(values, l);
    if (std::isnan(v)) continue;
    edge.push_back({lag_x(plot, r, l), plot.y.map(v, r.bottom(), r.y)});
  }
  // A shaded band is held flat to the outer edges of the first and last
  // slots, so that a single lag still shows its band; a line only where it
  // has a single point, which would not show.
  if (edge.empty()) return edge;
  const bool lone_line = edges != Stroke::SOLID && edge.size() == 1;
  if (lone_line || (edges == Stroke::SOLID && !std::isnan(lag_value(values, plot.first_lag))))
    edge.insert(edge.begin(), {edge.front().x - half, edge.front().y});
  if (lone_line || (edges == Stroke::SOLID && !std::isnan(lag_value(values, plot.last_lag))))
    edge.push_back({edge.back().x + half, edge.back().y});
  return edge;
}

bool lag_markers_shown(Canvas& canvas, double area_width, const LagPlot& plot) {
  const int lags = plot.last_lag - plot.first_lag + 1;
  return marker_size(plotting_width(canvas, area_width, plot) / lags) >= SMALLEST_MARKER;
}

double y_label_room(Canvas& canvas, const AxisScale& y) {
  canvas.font(TICK_SIZE);
  double widest = 0;
  for (double t : y.ticks)
    widest = std::max(widest, canvas.text_width(with_minus_signs(tick_label(t, y.step))));
  return widest + TICK_LENGTH + pt(3);
}

double x_label_room() {
  return TICK_LENGTH + TICK_SIZE * 1.4;
}

AxisScale correlation_scale(const std::vector<const LagPlot*>& plots) {
  double low = 0, high = 0;
  auto take = [&](const LagSeries& values, int first, int last) {
    for (int l = first; l <= last; ++l) {
      const double v = lag_value(values, l);
      if (std::isnan(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  };
  for (const LagPlot* plot : plots) {
    for (const PlotSeries& s : plot->series)
      take(s.values, plot->first_lag, plot->last_lag);
    for (const PlotBand& b : plot->bands) {
      take(b.low, plot->first_lag, plot->last_lag);
      take(b.high, plot->first_lag, plot->last_lag);
    }
  }
  AxisScale scale = nice_scale(std::max(low, -1.0), std::min(high, 1.0), 4);
  // Round ends beyond a correlation's range are cut back to -1 and 1, which are
  // ticks of every round step up to 1.
  if (scale.low < -1.0 || scale.high > 1.0) {
    scale.low = std::max(scale.low, -1.0);
    scale.high = std::min(scale.high, 1.0);
    std::erase_if(scale.ticks, [](double t) { return t < -1.0 - 1e-9 || t > 1.0 + 1e-9; });
  }
  return scale;
}

void draw_lag_plot(Canvas& canvas, Rect area, const LagPlot& plot) {
  canvas.font(LABEL_SIZE);
  const double title_room = canvas.line_height();
  const double left = y_label_room(canvas, plot.y);
  const Rect r{area.x + left, area.y + title_room, plotting_width(canvas, area.w, plot),
               area.h - title_room - x_label_room()};

  canvas.font(LABEL_SIZE);
  canvas.text(plot.title, {r.x + r.w / 2, area.y}, Align::CENTRE, Baseline::TOP);

  // Grid lines and the frame first, so that everything plotted lies on top.
  for (double t : plot.y.ticks) {
    const double y = plot.y.map(t, r.bottom(), r.y);
    if (std::abs(t) > plot.y.step * 1e-6) canvas.line({r.x, y}, {r.right(), y}, 1.0, LIGHT_GREY);
  }
  canvas.stroke_rect(r.x, r.y, r.w, r.h, 1.0, MID_GREY);

  // Ticks and their labels.
  canvas.font(TICK_SIZE);
  for (double t : plot.y.ticks) {
    const double y = plot.y.map(t, r.bottom(), r.y);
    canvas.line({r.x, y}, {r.x - TICK_LENGTH, y}, 1.0, DARK_GREY);
    canvas.text(with_minus_signs(tick_label(t, plot.y.step)), {r.x - TICK_LENGTH - pt(1.5), y},
                Align::END, Baseline::MIDDLE, DARK_GREY);
  }
  const int lags = plot.last_lag - plot.first_lag + 1;
  const double slot = r.w / lags;
  // The lags labelled on a 1-2-5 step at which no two labels meet; a tick at
  // every lag while ticks stand apart, else at the labelled lags only.
  const double label_w = std::max(canvas.text_width(std::to_string(plot.first_lag)),
                                  canvas.text_width(std::to_string(plot.last_lag)));
  const std::vector<int> labelled =
      thinned_labels(plot.first_lag, plot.last_lag, slot, label_w * 1.6);
  if (slot >= MIN_TICK_SPACING) {
    for (int l = plot.first_lag; l <= plot.last_lag; ++l) {
      const double x = lag_x(plot, r, l);
      canvas.line({x, r.bottom()}, {x, r.bottom() + TICK_LENGTH}, 1.0, DARK_GREY);
    }
  }
  for (int l : labelled) {
    const double x = lag_x(plot, r, l);
    if (slot < MIN_TICK_SPACING)
      canvas.line({x, r.bottom()}, {x, r.bottom() + TICK_LENGTH}, 1.0, DARK_GREY);
    canvas.text(std::to_string(l), {x, r.bottom() + TICK_LENGTH + pt(1)}, Align::CENTRE,
                Baseline::TOP, DARK_GREY);
  }

  if (!plot.note.empty()) {
    canvas.font(LABEL_SIZE);
    canvas.text(plot.note, {r.x + r.w / 2, r.y + r.h / 2}, Align::CENTRE, Baseline::MIDDLE,
                DARK_GREY);
    return;
  }

  canvas.clip(r.x, r.y - pt(4), r.w, r.h + pt(8));
  for (const PlotBand& band : plot.bands) {
    std::vector<Point> high = band_edge(plot, r, band.high, band.edges);
    std::vector<Point> low = band_edge(plot, r, band.low, band.edges);
    if (band.edges != Stroke::SOLID) {
      canvas.polyline(high, pt(1), band.colour, band.edges);
      canvas.polyline(low, pt(1), band.colour, band.edges);
    } else {
      std::vector<Point> area_points = high;
      area_points.insert(area_points.end(), low.rbegin(), low.rend());
      canvas.fill_polygon(area_points, band.colour, band.alpha);
    }
  }
  const double zero = plot.y.map(0.0, r.bottom(), r.y);
  canvas.line({r.x, zero}, {r.right(), zero}, pt(0.8), BLACK);
  // The first series is drawn last, on top. Markers shrink with the slots
  // and are left out where they would run together, leaving the lines.
  const double marker = marker_size(slot);
  const double line_width = std::min(pt(1.2), std::max(pt(0.6), slot * 0.5));
  for (auto s = plot.series.rbegin(); s != plot.series.rend(); ++s) {
    for (const std::vector<Point>& run : runs_of(plot, r, s->values)) {
      canvas.polyline(run, line_width, s->colour);
      // A lone value between gaps keeps its marker, or it would not show.
      if (marker < SMALLEST_MARKER && run.size() > 1) continue;
      for (const Point& p : run)
        canvas.marker(s->marker, p, std::max(marker, SMALLEST_MARKER), s->colour);
    }
  }
  canvas.unclip();
}

}  // namespace varnock
