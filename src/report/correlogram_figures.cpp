#include "report/correlogram_figures.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "report/lag_plot.h"

namespace varnock {
namespace {

constexpr double ENVELOPE_ALPHA = 0.22;
// The line colours that series_colour gives before it repeats; more temporal
// lag orders take graded colours up to this fraction of the sequential scale
// (its lightest yellow would not show on white).
constexpr int DISTINCT_SERIES = 7;
constexpr double GRADED_LIGHTEST = 0.85;
const Colour COEFFICIENT_COLOUR = series_colour(0);
const Colour PARTIAL_COLOUR = series_colour(1);
// The shade of a permutation envelope shared by several series.
constexpr Colour ENVELOPE_SHADE{0.45, 0.6, 0.8};

const LagSeries& series_or_empty(const SeriesByName& family, const char* name) {
  static const LagSeries EMPTY;
  const LagSeries* s = find_series(family, name);
  return s != nullptr ? *s : EMPTY;
}

// The names of the permutation quantiles in the family of the coefficients or
// of the partials.
const char* low_name(bool partials) {
  return partials ? PARTIAL_ENVELOPE_LOW : ENVELOPE_LOW;
}
const char* high_name(bool partials) {
  return partials ? PARTIAL_ENVELOPE_HIGH : ENVELOPE_HIGH;
}

bool has_envelope(const SeriesByName& family, bool partials) {
  return find_series(family, low_name(partials)) != nullptr &&
         find_series(family, high_name(partials)) != nullptr;
}

PlotBand envelope(const SeriesByName& family, bool partials, Colour colour, Stroke edges) {
  PlotBand band;
  band.low = series_or_empty(family, low_name(partials));
  band.high = series_or_empty(family, high_name(partials));
  band.colour = colour;
  band.alpha = ENVELOPE_ALPHA;
  band.edges = edges;
  return band;
}

// Whether every band has the same edges at every lag of the plot.
bool all_alike(const std::vector<PlotBand>& bands, const LagPlot& plot) {
  for (const PlotBand& band : bands) {
    for (int l = plot.first_lag; l <= plot.last_lag; ++l) {
      for (const auto& [a, b] :
           {std::pair{&band.low, &bands.front().low}, std::pair{&band.high, &bands.front().high}}) {
        const double x = lag_value(*a, l), y = lag_value(*b, l);
        if (std::isnan(x) && std::isnan(y)) continue;
        if (!(std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(y)))) return false;
      }
    }
  }
  return true;
}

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

// The width of the block of panels: the frame's content spans the page
// between its margins (draw_frame), whatever the legend's height.
double panel_block_width(Canvas& canvas, PageSize page) {
  return panel_block(canvas, {MARGIN, 0, page.width_px() - 2 * MARGIN, 0}).w;
}

// Where the panels leave their markers out, the legend shows lines alone.
void match_legend_markers(std::vector<LegendEntry>& legend, bool markers_shown) {
  if (markers_shown) return;
  for (LegendEntry& entry : legend)
    if (entry.swatch == Swatch::LINE_AND_MARKER) entry.swatch = Swatch::LINE;
}

int grid_columns(int panels) {
  return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(panels)))));
}

constexpr const char* ENVELOPE_LABEL = "permutation 2.5\u201397.5 %";

// The caption's word on the bands: a band is always a null band, the
// permutation envelope, and none is drawn without permutations.
std::string band_note(bool envelopes) {
  return envelopes ? "bands: the null's permutation 2.5\u201397.5 % envelopes"
                   : "no null band drawn (no permutations)";
}

// The panels of the purely spatial figure: one a time, for the first
// MOST_PANELS times at most (a grid of 12 x 12 panels of about 1.9 x 1.4
// inches fills the largest page).
constexpr int MOST_PANELS = 144;

int panels_shown(const FigureModel& model) {
  return std::min(static_cast<int>(model.profiles.size()), MOST_PANELS);
}

// The caption's word on the times left out, "" when every time has a panel.
std::string panels_note(const FigureModel& model) {
  const int n = static_cast<int>(model.profiles.size());
  if (n <= MOST_PANELS) return "";
  return "the first " + std::to_string(MOST_PANELS) + " of " + std::to_string(n) +
         " times (no more fit the page); ";
}

}  // namespace

PageSize spatial_correlograms_page(const FigureModel& model) {
  const int n = std::max(1, panels_shown(model));
  const int columns = grid_columns(n);
  const int rows = (n + columns - 1) / columns;
  // About 2.6 x 2 inches a panel, and room for the title, legend and caption;
  // beyond 24 x 18 inches the panels get smaller instead.
  return {std::clamp(columns * 2.6 + 0.8, 8.0, 24.0), std::clamp(rows * 2.0 + 1.6, 6.0, 18.0)};
}

void draw_spatial_correlograms(cairo_t* cr, PageSize page, const FigureModel& model) {
  Canvas canvas(cr);
  const int L = model.max_spatial_lag;
  // The only bands are null bands: each value's permutation envelope, the
  // coefficients' shaded, the partials' dotted.
  bool coefficient_envelopes = false, partial_envelopes = false;
  const std::span<const LagProfile> shown(model.profiles.data(),
                                          static_cast<std::size_t>(panels_shown(model)));
  for (const LagProfile& profile : shown) {
    coefficient_envelopes = coefficient_envelopes || has_envelope(profile.coefficients, false);
    partial_envelopes = partial_envelopes || has_envelope(profile.partials, true);
  }
  std::vector<LagPlot> plots;
  for (const LagProfile& profile : shown) {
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
      const SeriesByName& c = profile.coefficients;
      const SeriesByName& q = profile.partials;
      if (has_envelope(c, false)) {
        plot.bands.push_back(envelope(c, false, COEFFICIENT_COLOUR, Stroke::SOLID));
      }
      if (has_envelope(q, true)) {
        plot.bands.push_back(envelope(q, true, PARTIAL_COLOUR, Stroke::DOTTED));
      }
      plot.series.push_back(
          {series_or_empty(c, "coefficient"), COEFFICIENT_COLOUR, Marker::CIRCLE});
      plot.series.push_back({series_or_empty(q, "partial"), PARTIAL_COLOUR, Marker::SQUARE});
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
      {Swatch::LINE_AND_MARKER, PARTIAL_COLOUR, Marker::SQUARE, 1.0, "partial autocorrelation"}};
  if (coefficient_envelopes) {
    legend.push_back({Swatch::AREA, COEFFICIENT_COLOUR, Marker::CIRCLE, ENVELOPE_ALPHA,
                      std::string(ENVELOPE_LABEL) + ", autocorrelation"});
  }
  if (partial_envelopes) {
    legend.push_back({Swatch::DOTTED_LINE, PARTIAL_COLOUR, Marker::CIRCLE, 1.0,
                      std::string(ENVELOPE_LABEL) + ", partial"});
  }
  const int n = std::max(1, static_cast<int>(plots.size()));
  const int columns = grid_columns(n);
  const int rows = (n + columns - 1) / columns;
  const double panel_width = panel_block_width(canvas, page) / columns - pt(10);
  match_legend_markers(legend, plots.empty() || lag_markers_shown(canvas, panel_width, plots.front()));
  const Rect content =
      draw_frame(canvas, page, model, "Spatial autocorrelation at each sample time", legend,
                 panels_note(model) + band_note(coefficient_envelopes || partial_envelopes));
  const Rect block = panel_block(canvas, content);
  axis_titles(canvas, content, "spatial lag order", "autocorrelation");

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
  LagPlot plot;
  plot.first_lag = 0;
  plot.last_lag = model.max_spatial_lag;
  std::vector<LegendEntry> legend;
  std::vector<PlotBand> envelopes;
  // Up to seven temporal lag orders each have a colour and a marker of their
  // own and a legend entry; more run from dark to light on the sequential
  // scale, with legend entries for a few round orders.
  const int K = static_cast<int>(model.profiles.size());
  const bool graded = K > DISTINCT_SERIES;
  std::vector<int> in_legend;
  if (graded) in_legend = thinned_labels(1, model.profiles.back().temporal_lag, 1.0, K / 6.0);
  int i = 0;
  for (const LagProfile& profile : model.profiles) {
    const SeriesByName& family = partials ? profile.partials : profile.coefficients;
    const Colour colour =
        graded ? sequential_colour(GRADED_LIGHTEST * i / (K - 1)) : series_colour(i);
    const Marker markers[] = {Marker::CIRCLE, Marker::SQUARE, Marker::DIAMOND, Marker::TRIANGLE,
                              Marker::INVERTED_TRIANGLE};
    const Marker marker = graded ? Marker::CIRCLE : markers[i % 5];
    ++i;
    plot.series.push_back({series_or_empty(family, value_name), colour, marker});
    if (!graded ||
        std::find(in_legend.begin(), in_legend.end(), profile.temporal_lag) != in_legend.end()) {
      legend.push_back({Swatch::LINE_AND_MARKER, colour, marker, 1.0,
                        "temporal lag " + std::to_string(profile.temporal_lag)});
    }
    if (has_envelope(family, partials)) {
      envelopes.push_back(envelope(family, partials, colour, Stroke::DOTTED));
    }
  }
  // The null bands: envelopes alike for every temporal lag order are drawn
  // once; different ones each in its row's colour.
  if (!envelopes.empty()) {
    if (all_alike(envelopes, plot)) {
      PlotBand shared = envelopes.front();
      shared.colour = ENVELOPE_SHADE;
      shared.edges = Stroke::SOLID;
      plot.bands.push_back(shared);
      legend.push_back(
          {Swatch::AREA, ENVELOPE_SHADE, Marker::CIRCLE, ENVELOPE_ALPHA, ENVELOPE_LABEL});
    } else {
      plot.bands.insert(plot.bands.end(), envelopes.begin(), envelopes.end());
      legend.push_back({Swatch::DOTTED_LINE, DARK_GREY, Marker::CIRCLE, 1.0,
                        std::string(ENVELOPE_LABEL) + ", in the colour of its temporal lag"});
    }
  }
  plot.y = correlation_scale({&plot});

  std::string subtitle =
      partials ? "Space-time partial autocorrelations" : "Space-time autocorrelation coefficients";
  if (graded) subtitle += ", dark to light with the temporal lag order";
  match_legend_markers(legend,
                       lag_markers_shown(canvas, panel_block_width(canvas, page) - pt(6), plot));
  const Rect content =
      draw_frame(canvas, page, model, subtitle, legend, band_note(!envelopes.empty()));
  const Rect block = panel_block(canvas, content);
  axis_titles(canvas, content, "spatial lag order",
              partials ? "partial autocorrelation" : "autocorrelation");
  draw_lag_plot(canvas, {block.x, block.y, block.w - pt(6), block.h - pt(4)}, plot);
}

}  // namespace varnock
