// The drawing primitives of the figures on a cairo context, in the pixel units
// of the 150 dpi image: lines, areas, markers and text with alignment. Every
// marker is a closed path of its own, so that a figure's SVG shows one path per
// plotted value.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "report/colour_maps.h"
#include "report/figure_units.h"

namespace varnock {

struct Point {
  double x = 0, y = 0;
};

enum class Align { START, CENTRE, END };  // horizontal: left, centre, right
enum class Baseline { TOP, MIDDLE, BOTTOM };
enum class Marker { CIRCLE, SQUARE, DIAMOND, TRIANGLE, INVERTED_TRIANGLE };
enum class Stroke { SOLID, DASHED, DOTTED };

inline constexpr Colour BLACK{0, 0, 0};
inline constexpr Colour WHITE{1, 1, 1};
inline constexpr Colour DARK_GREY{0.25, 0.25, 0.25};
inline constexpr Colour MID_GREY{0.55, 0.55, 0.55};
inline constexpr Colour LIGHT_GREY{0.85, 0.85, 0.85};

class Canvas {
 public:
  explicit Canvas(cairo_t* cr);

  void fill_rect(double x, double y, double w, double h, Colour c, double alpha = 1.0);
  void stroke_rect(double x, double y, double w, double h, double width, Colour c);
  void line(Point a, Point b, double width, Colour c, Stroke stroke = Stroke::SOLID);
  void polyline(const std::vector<Point>& points, double width, Colour c,
                Stroke stroke = Stroke::SOLID);
  void fill_polygon(const std::vector<Point>& points, Colour c, double alpha);
  // A filled marker centred on `at`, `size` across, with a thin white edge so
  // that overlapping markers stay apart.
  void marker(Marker shape, Point at, double size, Colour c);

  // Text in `size` pixels; `weight_bold` for titles.
  void font(double size, bool bold = false);
  double text_width(const std::string& text);
  // The height of a line of text in the current font.
  double line_height() const { return size_ * 1.25; }
  void text(const std::string& text, Point at, Align align, Baseline baseline, Colour c = BLACK);
  // Text turned a quarter turn anticlockwise, reading upwards, centred on `at`.
  void text_upwards(const std::string& text, Point at, Colour c = BLACK);

  // Drawing outside the rectangle is cut off until unclip().
  void clip(double x, double y, double w, double h);
  void unclip();

 private:
  void set(Colour c, double alpha = 1.0);
  void path(const std::vector<Point>& points);

  cairo_t* cr_;
  double size_ = 12;
};

// The text with every ASCII hyphen that stands for a minus sign (before a digit
// or a point, at the start or after a blank) written as the minus sign U+2212.
std::string with_minus_signs(const std::string& text);

}  // namespace varnock
