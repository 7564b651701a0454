// One drawing routine, three files: a figure drawn once onto each of cairo's
// PNG (image), SVG and PDF surfaces. The routine draws in the pixels of the
// 150 dpi image; the SVG keeps those units (px), the PDF is scaled to the
// page's physical size in points.
#pragma once

#include <cairo.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnock {

class FigureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A page in inches; its image is inches x 150 pixels on each side.
struct PageSize {
  double width_in = 8.0;
  double height_in = 6.0;
  int width_px() const;
  int height_px() const;
};

using DrawFigure = std::function<void(cairo_t*)>;

// Writes base + ".png", ".svg" and ".pdf", each drawn by `draw` on a white
// page, and returns their paths. The PNG records its 150 dpi resolution.
// Throws FigureError when cairo cannot draw or write a file.
std::vector<std::string> write_figure_files(const std::string& base, PageSize page,
                                            const DrawFigure& draw);

}  // namespace varnock
