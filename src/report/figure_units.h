// The figures' unit of length: the pixel of their 150 dpi image. Every size
// of the drawing is given in these pixels (sizes in points through pt()).
#pragma once

namespace varnock {

// Pixels per inch of the figures' images.
inline constexpr double FIGURE_DPI = 150.0;
// A size given in points (1/72 inch) in pixels.
constexpr double pt(double points) {
  return points * FIGURE_DPI / 72.0;
}

// The sizes of the figures' text, in pixels of the 150 dpi image.
inline constexpr double TITLE_SIZE = pt(14);
inline constexpr double SUBTITLE_SIZE = pt(11);
inline constexpr double LABEL_SIZE = pt(10);  // axis titles, panel titles
inline constexpr double TICK_SIZE = pt(8.5);
inline constexpr double LEGEND_SIZE = pt(9);
inline constexpr double CAPTION_SIZE = pt(8);
inline constexpr double MARGIN = pt(18);  // around the page

}  // namespace varnock
