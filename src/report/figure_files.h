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

#include "report/figure_error.h"

namespace varnock {


// A page in inches; its image is inches x 150 pixels on each side.
struct PageSize {
  double width_in = 8.0;
  double height_in = 6.0;
  int width_px() const;
  int height_px() const;
};

using DrawFigure = std::function<void(cairo_t*)>;

// Writes base + "." + each of `formats` ("png", "svg", "pdf"), each drawn by `draw` on a white
// page, and returns their paths. The PNG records its 150 dpi resolution.
// Each file is drawn whole in memory and goes out through the one output path
// (base/output_file.h), so a kill or a full disk leaves it complete or as it
// was. A figure replaces only a regular file or makes a new one: a symbolic
// link, a FIFO or a device under a figure's name is refused, not written
// through. Throws FigureError when cairo cannot draw or a file cannot be
// written (with the system's reason), or another run holds a file's lock.
std::vector<std::string> write_figure_files(const std::string& base, PageSize page,
                                            const DrawFigure& draw,
                                            const std::vector<std::string>& formats);

}  // namespace varnock
