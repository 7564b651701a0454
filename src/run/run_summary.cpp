#include "run/run_summary.h"

#include <cstdio>
#include <string>

#include "base/notation.h"
#include "neighbours/proximity_patterns.h"
#include "neighbours/weights.h"
#include "run/program.h"

namespace varnock {

void write_run_summary(Program& p, TextChannel& channel) {
  channel.write_line(std::string(74, '*'));
  channel.write_line();
  channel.write_line("PROBLEM: " + p.PROBLEM.str());
  channel.write_line();
  channel.write_line("Maximum spatial lag  = " + integer(p.MAX_SPACE_LAG, 2));
  channel.write_line("Maximum temporal lag = " + integer(p.MAX_TEMP_LAG, 2));
  p.MESSAGE = std::string("Contiguity pattern   = ") + pattern_of(p.MASK).summary_name;
  channel.write_line(p.MESSAGE);
  p.MESSAGE = std::string("Weighting scheme = ") + weighting_scheme_name(p.WT_CHOICE);
  channel.write_line(p.MESSAGE);
  // Only a batch run centres on the time means; without it the summary is the
  // interactive program's.
  if (p.TIME_CENTRING && p.MAX_TEMP_LAG > 0)
    channel.write_line("Centring             = each time on its own mean");
  if (p.WEIGHTED_DEVIATIONS) channel.write_line("Weights applied to deviations from the mean");
  write_cell_size(p, channel);
  channel.write_line();
  if (p.BARRIER) {
    channel.write_line("Barrier strengths are: ");
    channel.write_line();
    for (int k = 1; k <= p.COLUMNS; ++k) {
      channel.write_line(integer(k, 4) + fixed(p.BAR_STRENGTH[k], 8, 4));
    }
  }
}

void write_cell_size(const Program& p, TextChannel& channel) {
  const RasterGeometry& g = p.CELL_GEOMETRY;
  if (!g.georeferenced) return;
  // Ten digits: a geotransform's sizes often carry rounding noise in the
  // last of their seventeen (0.010000000000000009); the CSV has them all.
  auto size = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", x);
    return std::string(text);
  };
  channel.write_line("Cell size            = " + size(g.cell_width) + " x " + size(g.cell_height) +
                     (g.units.empty() ? "" : " " + g.units));
}

}  // namespace varnock
