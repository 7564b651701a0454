// The colour bar beside the lattice maps and the z heat maps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report/canvas.h"
#include "report/colour_maps.h"

namespace varnock {

inline constexpr double COLOUR_BAR_WIDTH = pt(12);

struct ColourBar {
  double x = 0, top = 0, height = 0;
  // The colour of a band by the fraction of the bar's height at its middle,
  // 0 at the foot and 1 at the top.
  std::function<Colour(double)> colour_at;
  struct Label {
    double y;  // on the page
    std::string text;
    bool tick = true;  // a tick mark beside the bar
  };
  std::vector<Label> labels;  // in TICK_SIZE, right of the bar
  std::string title;          // centred above the bar
  double title_size = 0;      // its font size
  double title_gap = 0;       // between the bar's top and the title's foot
};

// Draws the bar in 100 bands from the foot up, its grey outline, its labels
// and its title.
void draw_colour_bar(Canvas& canvas, const ColourBar& bar);

}  // namespace varnock
