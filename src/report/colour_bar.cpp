#include "report/colour_bar.h"

#include "report/figure_frame.h"

namespace varnock {

void draw_colour_bar(Canvas& canvas, const ColourBar& bar) {
  const int steps = 100;
  for (int i = 0; i < steps; ++i) {
    const double f = (i + 0.5) / steps;
    canvas.fill_rect(bar.x, bar.top + bar.height * (1.0 - static_cast<double>(i + 1) / steps),
                     COLOUR_BAR_WIDTH, bar.height / steps + 0.5, bar.colour_at(f));
  }
  canvas.stroke_rect(bar.x, bar.top, COLOUR_BAR_WIDTH, bar.height, 1.0, MID_GREY);
  canvas.font(TICK_SIZE);
  for (const ColourBar::Label& label : bar.labels) {
    const double right = bar.x + COLOUR_BAR_WIDTH;
    if (label.tick) canvas.line({right, label.y}, {right + pt(3), label.y}, 1.0, DARK_GREY);
    canvas.text(label.text, {right + pt(5), label.y}, Align::START, Baseline::MIDDLE, DARK_GREY);
  }
  canvas.font(bar.title_size);
  canvas.text(bar.title, {bar.x + COLOUR_BAR_WIDTH / 2, bar.top - bar.title_gap}, Align::CENTRE,
              Baseline::BOTTOM);
}

}  // namespace varnock
