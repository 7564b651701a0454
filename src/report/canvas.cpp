#include "report/canvas.h"

#include <cctype>
#include <cmath>

namespace varnock {

Canvas::Canvas(cairo_t* cr) : cr_(cr) {
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
}

void Canvas::set(Colour c, double alpha) {
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
}

void Canvas::path(const std::vector<Point>& points) {
  cairo_new_path(cr_);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      cairo_move_to(cr_, points[i].x, points[i].y);
    } else {
      cairo_line_to(cr_, points[i].x, points[i].y);
    }
  }
}

void Canvas::fill_rect(double x, double y, double w, double h, Colour c, double alpha) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x, y, w, h);
  set(c, alpha);
  cairo_fill(cr_);
}

void Canvas::stroke_rect(double x, double y, double w, double h, double width, Colour c) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x, y, w, h);
  set(c);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Canvas::line(Point a, Point b, double width, Colour c, Stroke stroke) {
  polyline({a, b}, width, c, stroke);
}

void Canvas::polyline(const std::vector<Point>& points, double width, Colour c, Stroke stroke) {
  if (points.size() < 2) return;
  path(points);
  set(c);
  cairo_set_line_width(cr_, width);
  if (stroke == Stroke::DASHED) {
    const double dash[] = {width * 4, width * 3};
    cairo_set_dash(cr_, dash, 2, 0);
  } else if (stroke == Stroke::DOTTED) {
    const double dot[] = {width * 1.2, width * 1.8};
    cairo_set_dash(cr_, dot, 2, 0);
  }
  cairo_stroke(cr_);
  cairo_set_dash(cr_, nullptr, 0, 0);
}

void Canvas::fill_polygon(const std::vector<Point>& points, Colour c, double alpha) {
  if (points.size() < 3) return;
  path(points);
  cairo_close_path(cr_);
  set(c, alpha);
  cairo_fill(cr_);
}

void Canvas::marker(Marker shape, Point at, double size, Colour c) {
  const double r = size / 2;
  cairo_new_path(cr_);
  switch (shape) {
    case Marker::CIRCLE:
      cairo_arc(cr_, at.x, at.y, r, 0, 2 * M_PI);
      break;
    case Marker::SQUARE:
      cairo_rectangle(cr_, at.x - r * 0.9, at.y - r * 0.9, r * 1.8, r * 1.8);
      break;
    case Marker::DIAMOND:
      cairo_move_to(cr_, at.x, at.y - r * 1.2);
      cairo_line_to(cr_, at.x + r * 1.2, at.y);
      cairo_line_to(cr_, at.x, at.y + r * 1.2);
      cairo_line_to(cr_, at.x - r * 1.2, at.y);
      break;
    case Marker::TRIANGLE:
      // Centred on its bounding box, so that the box's centre is the value.
      cairo_move_to(cr_, at.x, at.y - r * 1.1);
      cairo_line_to(cr_, at.x + r * 1.2, at.y + r * 1.1);
      cairo_line_to(cr_, at.x - r * 1.2, at.y + r * 1.1);
      break;
    case Marker::INVERTED_TRIANGLE:
      cairo_move_to(cr_, at.x, at.y + r * 1.1);
      cairo_line_to(cr_, at.x + r * 1.2, at.y - r * 1.1);
      cairo_line_to(cr_, at.x - r * 1.2, at.y - r * 1.1);
      break;
  }
  cairo_close_path(cr_);
  set(c);
  cairo_fill_preserve(cr_);
  set(WHITE);
  cairo_set_line_width(cr_, std::max(1.0, size * 0.12));
  cairo_stroke(cr_);
}

void Canvas::font(double size, bool bold) {
  size_ = size;
  cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
}

double Canvas::text_width(const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text.c_str(), &extents);
  return extents.x_advance;
}

void Canvas::text(const std::string& text, Point at, Align align, Baseline baseline, Colour c) {
  const double w = text_width(text);
  double x = at.x;
  if (align == Align::CENTRE) x -= w / 2;
  if (align == Align::END) x -= w;
  cairo_font_extents_t font;
  cairo_font_extents(cr_, &font);
  // Place by the font's ascent and descent, not the glyphs', so that labels of
  // one row share a baseline.
  double y = at.y;
  if (baseline == Baseline::TOP) y += font.ascent;
  if (baseline == Baseline::MIDDLE) y += (font.ascent - font.descent) / 2;
  if (baseline == Baseline::BOTTOM) y -= font.descent;
  cairo_new_path(cr_);
  cairo_move_to(cr_, x, y);
  set(c);
  cairo_show_text(cr_, text.c_str());
  cairo_new_path(cr_);
}

void Canvas::text_upwards(const std::string& text, Point at, Colour c) {
  cairo_save(cr_);
  cairo_translate(cr_, at.x, at.y);
  cairo_rotate(cr_, -M_PI / 2);
  this->text(text, {0, 0}, Align::CENTRE, Baseline::MIDDLE, c);
  cairo_restore(cr_);
}

void Canvas::clip(double x, double y, double w, double h) {
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_clip(cr_);
}

void Canvas::unclip() {
  cairo_restore(cr_);
}

std::string with_minus_signs(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_word = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(';
    const bool before_number =
        i + 1 < text.size() &&
        (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.');
    if (text[i] == '-' && starts_word && before_number) {
      out += "\u2212";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace varnock
