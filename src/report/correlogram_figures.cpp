#include "report/correlogram_figures.h"

#include <algorithm>
#include <cmath>

#include "report/bands.h"
#include "report/lag_plot.h"

namespace varnock {
namespace {

constexpr double BAND_ALPHA = 0.35;
constexpr double ENVELOPE_ALPHA = 0.18;

const LagSeries& series_or_empty(const SeriesByName& family, const char* name) {
  static const LagSeries EMPTY;
  const LagSeries* s = find_series(family, name);
  return s != nullptr ? *s : EMPTY;
}

// The band of plus and minus 1.96 standard deviations of `values` from their z.
PlotBand sd_band(const SeriesByName& family, const char* value_name, const char* z_name,
                 Colour colour, bool dashed) {
  const LagSeries sd =
      standard_deviations(series_or_empty(family, value_name), series_or_empty(family, z_name));
  PlotBand band;
  band.colour = colour;
  band.alpha = BAND_ALPHA;
  band.dashed_edges = dashed;
  for (double s : sd) {
    band.low.push_back(-BAND_Z * s);
    band.high.push_back(BAND_Z * s);
  }
  return band;
}

bool has_envelope(const SeriesByName& family) {
  return find_series(family, ENVELOPE_LOW) != nullptr &&
         find_series(family, ENVELOPE_HIGH) != nullptr;
}

PlotBand envelope(const SeriesByName& family, Colour colour, double alpha) {
  PlotBand band;
  band.low = series_or_empty(family, ENVELOPE_LOW);
  band.high = series_or_empty(family, ENVELOPE_HIGH);
  band.colour = colour;
  band.alpha = alpha;
  return band;
}

const Colour COEFFICIENT_COLOUR = series_colour(0);
const Colour PARTIAL_COLOUR = series_colour(1);

std::string time_label(const FigureModel& model, int time) {
  std::string label = "time " + std::to_string(time);
  if (model.temporal_differencing) {
    label += " (" + std::to_string(time + 1) + " \u2212 " + std::to_string(time) + ")";
  }
  return label;
}

// Axis titles of a block of panels: below it and, turned, to its left.
void axis_titles(Canvas& canvas, Rect block, const std::string& x_title,
                 const std::string& y_title) {
  canvas.font(LABEL_SIZE);
  canvas.text(x_title, {block.x + block.w / 2, block.bottom()}, Align::CENTRE, Baseline::BOTTOM);
  canvas.text_upwards(y_title, {block.x + canvas.line_height() / 2, block.y + block.h / 2});
}

// The block of panels inside the frame, with room for the axis titles.
Rect panel_block(Canvas& canvas, Rect content) {
  canvas.font(LABEL_SIZE);
  const double room = canvas.line_height() + pt(2);
  return {content.x + room, content.y, content.w - room, content.h - room};
}

int grid_columns(int panels) {
  return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(panels)))));
}

}  // namespace

PageSize spatial_correlograms_page(const FigureModel& model) {
  const int n = std::max(1, static_cast<int>(model.profiles.size()));
  const int columns = grid_columns(n);
  const int rows = (n + columns - 1) / columns;
  // About 2.6 x 2 inches a panel, and room for the title, legend and caption.
  return {std::max(8.0, columns * 2.6 + 0.8), std::max(6.0, rows * 2.0 + 1.6)};
}

void draw_spatial_correlograms(cairo_t* cr, PageSize page, const FigureModel& model) {
  Canvas canvas(cr);
  const int L = model.max_spatial_lag;
  bool coefficient_envelope = false, partial_envelope = false;
  std::vector<LagPlot> plots;
  for (const LagProfile& profile : model.profiles) {
    LagPlot plot;
    plot.first_lag = 1;
    plot.last_lag = std::max(1, L);
    plot.title = time_label(model, profile.time);
    if (!model.varies(profile.time)) {
      plot.note = "no variation: not computed";
    } else if (L < 1) {
      plot.note = "spatial lag order 0 only";
    } else {
      // Lag 0 is 1 by construction and is left off.
      plot.bands.push_back(sd_band(profile.coefficients, "coefficient", "z", MID_GREY, false));
      if (has_envelope(profile.coefficients)) {
        plot.bands.push_back(envelope(profile.coefficients, COEFFICIENT_COLOUR, ENVELOPE_ALPHA));
        coefficient_envelope = true;
      }
      if (has_envelope(profile.partials)) {
        plot.bands.push_back(envelope(profile.partials, PARTIAL_COLOUR, ENVELOPE_ALPHA));
        partial_envelope = true;
      }
      plot.bands.push_back(sd_band(profile.partials, "partial", "partial_z", PARTIAL_COLOUR, true));
      plot.series.push_back({series_or_empty(profile.coefficients, "coefficient"),
                             COEFFICIENT_COLOUR, Marker::CIRCLE});
      plot.series.push_back(
          {series_or_empty(profile.partials, "partial"), PARTIAL_COLOUR, Marker::SQUARE});
    }
    plots.push_back(std::move(plot));
  }
  std::vector<const LagPlot*> all;
  for (const LagPlot& plot : plots)
    all.push_back(&plot);
  const AxisScale y = correlation_scale(all);
  for (LagPlot& plot : plots)
    plot.y = y;

  std::vector<LegendEntry> legend = {
      {Swatch::LINE_AND_MARKER, COEFFICIENT_COLOUR, Marker::CIRCLE, 1.0, "autocorrelation"},
      {Swatch::LINE_AND_MARKER, PARTIAL_COLOUR, Marker::SQUARE, 1.0, "partial autocorrelation"},
      {Swatch::AREA, MID_GREY, Marker::CIRCLE, BAND_ALPHA, "\u00b11.96 sd, autocorrelation"},
      {Swatch::DASHED_LINE, PARTIAL_COLOUR, Marker::CIRCLE, 1.0, "\u00b11.96 sd, partial"},
  };
  if (coefficient_envelope) {
    legend.push_back({Swatch::AREA, COEFFICIENT_COLOUR, Marker::CIRCLE, ENVELOPE_ALPHA,
                      "permutation 2.5\u201397.5 %, autocorrelation"});
  }
  if (partial_envelope) {
    legend.push_back({Swatch::AREA, PARTIAL_COLOUR, Marker::CIRCLE, ENVELOPE_ALPHA,
                      "permutation 2.5\u201397.5 %, partial"});
  }
  const Rect content =
      draw_frame(canvas, page, model, "Spatial autocorrelation at each sample time", legend);
  const Rect block = panel_block(canvas, content);
  axis_titles(canvas, content, "spatial lag order", "autocorrelation");

  const int n = std::max(1, static_cast<int>(plots.size()));
  const int columns = grid_columns(n);
  const int rows = (n + columns - 1) / columns;
  const double w = block.w / columns, h = block.h / rows;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
    const Rect cell{block.x + c * w, block.y + r * h, w - pt(10), h - pt(8)};
    draw_lag_plot(canvas, cell, plots[i]);
  }
}

PageSize space_time_page(const FigureModel&) {
  return {8.0, 6.0};
}

void draw_space_time_profiles(cairo_t* cr, PageSize page, const FigureModel& model, bool partials) {
  Canvas canvas(cr);
  const char* value_name = partials ? "partial" : "coefficient";
  const char* z_name = partials ? "partial_z" : "z";
  LagPlot plot;
  plot.first_lag = 0;
  plot.last_lag = model.max_spatial_lag;
  std::vector<LegendEntry> legend;
  std::vector<PlotBand> sd_bands;
  bool any_envelope = false;
  int i = 0;
  for (const LagProfile& profile : model.profiles) {
    const SeriesByName& family = partials ? profile.partials : profile.coefficients;
    const Colour colour = series_colour(i++);
    const Marker markers[] = {Marker::CIRCLE, Marker::SQUARE, Marker::DIAMOND, Marker::TRIANGLE,
                              Marker::INVERTED_TRIANGLE};
    const Marker marker = markers[(i - 1) % 5];
    plot.series.push_back({series_or_empty(family, value_name), colour, marker});
    legend.push_back({Swatch::LINE_AND_MARKER, colour, marker, 1.0,
                      "temporal lag " + std::to_string(profile.temporal_lag)});
    sd_bands.push_back(sd_band(family, value_name, z_name, colour, true));
    if (has_envelope(family)) {
      plot.bands.push_back(envelope(family, colour, ENVELOPE_ALPHA * 0.7));
      any_envelope = true;
    }
  }
  // Bands that coincide (the partials' variance is the same for every temporal
  // lag order) are drawn once, shaded; otherwise each in its row's colour.
  bool same = !sd_bands.empty();
  for (const PlotBand& band : sd_bands) {
    for (int l = plot.first_lag; l <= plot.last_lag; ++l) {
      const double a = lag_value(band.high, l), b = lag_value(sd_bands.front().high, l);
      if (!(std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)))) same = false;
    }
  }
  if (same) {
    PlotBand shared = sd_bands.front();
    shared.colour = MID_GREY;
    shared.dashed_edges = false;
    plot.bands.insert(plot.bands.begin(), shared);
    legend.push_back({Swatch::AREA, MID_GREY, Marker::CIRCLE, BAND_ALPHA, "\u00b11.96 sd"});
  } else {
    plot.bands.insert(plot.bands.end(), sd_bands.begin(), sd_bands.end());
    legend.push_back({Swatch::DASHED_LINE, DARK_GREY, Marker::CIRCLE, 1.0,
                      "\u00b11.96 sd, in the colour of its temporal lag"});
  }
  if (any_envelope) {
    legend.push_back({Swatch::AREA, DARK_GREY, Marker::CIRCLE, ENVELOPE_ALPHA,
                      "permutation 2.5\u201397.5 %, in the colour of its temporal lag"});
  }
  plot.y = correlation_scale({&plot});

  const std::string subtitle =
      partials ? "Space-time partial autocorrelations" : "Space-time autocorrelation coefficients";
  const Rect content = draw_frame(canvas, page, model, subtitle, legend);
  const Rect block = panel_block(canvas, content);
  axis_titles(canvas, content, "spatial lag order",
              partials ? "partial autocorrelation" : "autocorrelation");
  draw_lag_plot(canvas, {block.x, block.y, block.w - pt(6), block.h - pt(4)}, plot);
}

}  // namespace varnock
