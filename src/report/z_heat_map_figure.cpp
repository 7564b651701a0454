#include "report/z_heat_map_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "report/colour_bar.h"
#include "report/axis_scale.h"
#include "report/figure_frame.h"

namespace varnock {
namespace {

struct HeatMap {
  std::string title;
  const char* statistic;  // in the family below
  const char* p_value;    // with permutations: the cell is outlined where it is <= 0.05
  bool partials;
};

// Beyond this |z| a cell of the tables' z-statistics is outlined.
constexpr double Z_BEYOND = 1.96;

constexpr double BAR_WIDTH = COLOUR_BAR_WIDTH;

std::string cell_text(double z) {
  char text[32];
  std::snprintf(text, sizeof text, std::abs(z) >= 100 ? "%.1f" : "%.2f", z);
  return with_minus_signs(text);
}

double value_of(const LagProfile& profile, const HeatMap& map, const char* statistic, int lag) {
  const SeriesByName& family = map.partials ? profile.partials : profile.coefficients;
  const LagSeries* s = find_series(family, statistic);
  return s == nullptr ? std::nan("") : lag_value(*s, lag);
}

double z_of(const LagProfile& profile, const HeatMap& map, int lag) {
  return value_of(profile, map, map.statistic, lag);
}

// Whether a cell stands out: its permutation p-value at most 0.05, or without
// permutations its |z| beyond 1.96.
bool outlined(const LagProfile& profile, const HeatMap& map, int lag) {
  if (map.p_value != nullptr) return value_of(profile, map, map.p_value, lag) <= 0.05;
  const double z = z_of(profile, map, lag);
  return std::isfinite(z) && std::abs(z) > Z_BEYOND;
}

// Whether the model has the permutation statistics of the space-time tables.
bool has_permutations(const FigureModel& model) {
  for (const LagProfile& profile : model.profiles) {
    if (find_series(profile.coefficients, "z_sim") != nullptr ||
        find_series(profile.partials, "partial_z_sim") != nullptr)
      return true;
  }
  return false;
}

}  // namespace

PageSize z_heat_map_page(const FigureModel& model) {
  // Two maps of K rows of about half an inch, their titles and labels, and
  // the frame.
  // The page stops growing at 12 inches; more rows get lower cells.
  const double K = std::max(1, static_cast<int>(model.profiles.size()));
  return {8.0, std::clamp(2.0 + 2 * (0.45 + K * 0.47), 4.5, 12.0)};
}

void draw_z_heat_maps(cairo_t* cr, PageSize page, const FigureModel& model) {
  Canvas canvas(cr);
  // With permutations the maps show z_sim, the distance from the null's mean
  // in null standard deviations, outlined where the permutation p-value is at
  // most 0.05; without, the tables' z-statistics, which are no 5 % tests.
  const bool permutations = has_permutations(model);
  const HeatMap permutation_maps[] = {
      {"z_sim of the autocorrelation coefficients", "z_sim", "p_sim", false},
      {"z_sim of the partial autocorrelations", "partial_z_sim", "partial_p_sim", true}};
  const HeatMap table_maps[] = {
      {"z-statistics of the autocorrelation coefficients", "z", nullptr, false},
      {"z-statistics of the partial autocorrelations", "partial_z", nullptr, true}};
  const HeatMap* maps = permutations ? permutation_maps : table_maps;
  const int L = model.max_spatial_lag;
  const int K = std::max(1, static_cast<int>(model.profiles.size()));

  // One symmetric colour scale for both maps, at least as wide as the band.
  double largest = Z_BEYOND * 1.5;
  for (const HeatMap& map : std::span(maps, 2)) {
    for (const LagProfile& profile : model.profiles) {
      for (int l = 0; l <= L; ++l) {
        const double z = z_of(profile, map, l);
        if (std::isfinite(z)) largest = std::max(largest, std::abs(z));
      }
    }
  }
  const AxisScale scale = nice_scale(-largest, largest, 6);
  const double limit = std::max(-scale.low, scale.high);

  const std::vector<LegendEntry> legend = {{Swatch::OUTLINE, WHITE, Marker::CIRCLE, 1.0,
                                            permutations
                                                ? "permutation p \u2264 0.05 (outlined, bold)"
                                                : "|z| > 1.96 (outlined, bold)"}};
  const Rect content = draw_frame(
      canvas, page, model,
      permutations ? "z_sim of the space-time analysis (permutations)"
                   : "z-statistics of the space-time analysis",
      legend,
      permutations ? "cells: z_sim = (value \u2212 permutation mean) / permutation sd; grey: "
                     "not tested under the null"
                   : "cells: the tables' z-statistics, which are no 5 % tests (see "
                     "docs/statistics.md)");

  // Room for the row labels and the axis title on the left, the colour bar on
  // the right.
  canvas.font(LABEL_SIZE);
  const double axis_title_room = canvas.line_height() + pt(2);
  canvas.font(TICK_SIZE);
  const double row_label_room = canvas.text_width("5") + pt(8);
  canvas.font(TICK_SIZE);
  double bar_labels = 0;
  for (double t : scale.ticks)
    bar_labels =
        std::max(bar_labels, canvas.text_width(with_minus_signs(tick_label(t, scale.step))));
  const double bar_room = BAR_WIDTH + pt(6) + bar_labels + pt(12);
  const double left = content.x + axis_title_room + row_label_room;
  const double grid_w = content.right() - bar_room - left;
  canvas.font(LABEL_SIZE);
  const double map_title_room = canvas.line_height();
  canvas.font(TICK_SIZE);
  const double column_label_room = canvas.line_height() + pt(2);
  const double gap = pt(14);
  const double per_map = (content.h - gap - canvas.line_height()) / 2;
  const double cell_w = grid_w / (L + 1);
  const double cell_h = std::min(pt(34), (per_map - map_title_room - column_label_room) / K);
  // Cells too small for their value are left without it; the colour shows it.
  canvas.font(TICK_SIZE, true);
  const bool cell_labels =
      cell_w >= canvas.text_width(cell_text(-88.88)) + pt(3) && cell_h >= TICK_SIZE * 1.15;
  // The outline of a cell that stands out, held inside small cells.
  const double outline = std::min(pt(1.8), std::min(cell_w, cell_h) / 7);
  const double inset = std::min(pt(1), std::min(cell_w, cell_h) / 14);
  // Axis labels on a 1-2-5 step at which none meets the next.
  canvas.font(TICK_SIZE);
  const std::vector<int> lag_labels =
      thinned_labels(0, L, cell_w, canvas.text_width(std::to_string(L)) * 1.6);
  const int profiles = static_cast<int>(model.profiles.size());
  const std::vector<int> row_labels =
      thinned_labels(0, profiles - 1, cell_h, canvas.line_height() * 0.9);

  double y = content.y;
  for (const HeatMap& map : std::span(maps, 2)) {
    canvas.font(LABEL_SIZE);
    canvas.text(map.title, {left + grid_w / 2, y}, Align::CENTRE, Baseline::TOP);
    const double top = y + map_title_room;
    canvas.font(TICK_SIZE);
    for (int k : row_labels) {
      canvas.text(std::to_string(model.profiles[static_cast<std::size_t>(k)].temporal_lag),
                  {left - pt(4), top + (k + 0.5) * cell_h}, Align::END, Baseline::MIDDLE,
                  DARK_GREY);
    }
    for (int k = 0; k < profiles; ++k) {
      const LagProfile& profile = model.profiles[static_cast<std::size_t>(k)];
      const double cy = top + k * cell_h;
      for (int l = 0; l <= L; ++l) {
        const double z = z_of(profile, map, l);
        const double cx = left + l * cell_w;
        if (!std::isfinite(z)) {
          canvas.fill_rect(cx, cy, cell_w, cell_h, LIGHT_GREY);
          continue;
        }
        const Colour fill = diverging_colour(z / limit);
        // A hair wider than the cell, so that no seam shows between small cells.
        canvas.fill_rect(cx, cy, cell_w + (cell_labels ? 0 : 0.5), cell_h + (cell_labels ? 0 : 0.5),
                         fill);
        if (!cell_labels) continue;
        const bool beyond = outlined(profile, map, l);
        canvas.font(TICK_SIZE, beyond);
        canvas.text(cell_text(z), {cx + cell_w / 2, cy + cell_h / 2}, Align::CENTRE,
                    Baseline::MIDDLE, text_colour_on(fill));
      }
    }
    // The outlines over the filled cells, so that neighbours do not cover them.
    for (int k = 0; k < profiles; ++k) {
      const LagProfile& profile = model.profiles[static_cast<std::size_t>(k)];
      for (int l = 0; l <= L; ++l) {
        if (std::isfinite(z_of(profile, map, l)) && outlined(profile, map, l)) {
          canvas.stroke_rect(left + l * cell_w + inset, top + k * cell_h + inset,
                             cell_w - 2 * inset, cell_h - 2 * inset, outline, BLACK);
        }
      }
    }
    const double bottom = top + K * cell_h;
    canvas.stroke_rect(left, top, grid_w, K * cell_h, 1.0, MID_GREY);
    canvas.font(TICK_SIZE);
    for (int l : lag_labels) {
      canvas.text(std::to_string(l), {left + (l + 0.5) * cell_w, bottom + pt(2)}, Align::CENTRE,
                  Baseline::TOP, DARK_GREY);
    }
    y = bottom + column_label_room + gap;
  }
  canvas.font(LABEL_SIZE);
  canvas.text_upwards("temporal lag order",
                      {content.x + canvas.line_height() / 2, (content.y + y - gap) / 2});
  canvas.font(LABEL_SIZE);
  canvas.text("spatial lag order", {left + grid_w / 2, y - gap}, Align::CENTRE, Baseline::TOP);

  // The colour bar, from -limit at the foot to +limit at the top.
  const double bar_x = content.right() - bar_room + pt(12);
  const double bar_top = content.y + map_title_room;
  const double bar_h = std::min(content.h - map_title_room * 2, pt(220));
  ColourBar bar;
  bar.x = bar_x;
  bar.top = bar_top;
  bar.height = bar_h;
  bar.colour_at = [](double f) { return diverging_colour(2 * f - 1); };
  AxisScale bar_scale = scale;
  bar_scale.low = -limit;
  bar_scale.high = limit;
  for (double t : scale.ticks) {
    if (t < -limit - 1e-9 || t > limit + 1e-9) continue;
    bar.labels.push_back({bar_scale.map(t, bar_top + bar_h, bar_top),
                          with_minus_signs(tick_label(t, scale.step)), true});
  }
  bar.title = permutations ? "z_sim" : "z";
  bar.title_size = TICK_SIZE;
  bar.title_gap = pt(3);
  draw_colour_bar(canvas, bar);
}

}  // namespace varnock
