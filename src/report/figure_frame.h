// What every figure has around its panels: the title (the run's problem
// description), the subtitle naming the figure, a legend row, and at the foot
// the caption line with the data file, the run and its parameters.
#pragma once

#include <string>
#include <vector>

#include "report/canvas.h"
#include "report/figure_files.h"
#include "report/figure_model.h"

namespace varnock {

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

// How a legend entry shows its series.
enum class Swatch {
  LINE_AND_MARKER,  // a line through a marker
  LINE,             // a line alone (a series whose markers are left out)
  MARKER,           // a marker alone
  DASHED_LINE,      // a dashed line
  DOTTED_LINE,      // a dotted line
  AREA,             // a shaded area
  OUTLINE,          // a cell with a heavy outline
  BARRIER,          // a heavy line across, as a barrier between columns
};

struct LegendEntry {
  Swatch swatch = Swatch::LINE_AND_MARKER;
  Colour colour;
  Marker marker = Marker::CIRCLE;
  double alpha = 1.0;
  std::string label;
};

// The title: the problem description, or "Run N" when it is empty.
std::string figure_title(const FigureModel& model);
// The caption's pieces: the data file, the run number, the parameters.
std::vector<std::string> caption_pieces(const FigureModel& model);

// Draws the frame and returns the rectangle left for the panels. `note`, when
// not empty, ends the caption (what the figure's bands or colours show).
Rect draw_frame(Canvas& canvas, PageSize page, const FigureModel& model,
                const std::string& subtitle, const std::vector<LegendEntry>& legend,
                const std::string& note = "");

// A legend's swatch, `w` wide, centred vertically on y.
void draw_swatch(Canvas& canvas, const LegendEntry& entry, double x, double y, double w);

}  // namespace varnock
