// One panel of values against spatial lag order: shaded bands and the edges
// of bands in dashed or dotted lines behind, a zero line, and series of markers joined by lines,
// with ticks at the lag orders (thinned where they are many) and at round values of
// the shared vertical axis; markers shrink and are left out where lags crowd.
#pragma once

#include <string>
#include <vector>

#include "report/axis_scale.h"
#include "report/figure_frame.h"

namespace varnock {

struct PlotSeries {
  LagSeries values;  // by spatial lag order; NaN leaves a gap
  Colour colour;
  Marker marker = Marker::CIRCLE;
};

// A band from `low` to `high` at each lag: shaded (SOLID), or drawn as its
// two edges in dashed or dotted lines.
struct PlotBand {
  LagSeries low, high;
  Colour colour;
  double alpha = 0.3;
  Stroke edges = Stroke::SOLID;
};

struct LagPlot {
  int first_lag = 1, last_lag = 1;
  AxisScale y;
  std::vector<PlotBand> bands;
  std::vector<PlotSeries> series;
  std::string title;  // above the panel
  std::string note;   // in the middle of an empty panel (no variation)
};

// The length of the tick marks, outside the plotting area.
inline constexpr double TICK_LENGTH = pt(3);

// A band's edge through its values at the lags of `plot` in the plotting area
// `r`, a missing value left out. A shaded band (SOLID) reaches on flat to the
// outer edges of the first and last slots; a dashed or dotted edge ends at
// its first and last values, unless it has only one, which it holds flat
// across its slot.
std::vector<Point> band_edge(const LagPlot& plot, Rect r, const LagSeries& values, Stroke edges);

// Whether a panel `area_width` wide draws the markers of `plot`'s series;
// where the lags crowd only their lines are drawn, and a legend shows lines.
bool lag_markers_shown(Canvas& canvas, double area_width, const LagPlot& plot);

// Draws the panel into `area`, tick labels and title included.
void draw_lag_plot(Canvas& canvas, Rect area, const LagPlot& plot);

// The range the values of `plot` (series, bands) and 0 need, held to -1 .. 1
// (the range of a correlation), as a round scale.
AxisScale correlation_scale(const std::vector<const LagPlot*>& plots);

// The space the tick labels take to the left of and below a panel.
double y_label_room(Canvas& canvas, const AxisScale& y);
double x_label_room();

}  // namespace varnock
