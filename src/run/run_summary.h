#pragma once

namespace varnock {

struct Program;
class TextChannel;

// The run summary block on one channel: problem, lag orders, pattern, weighting
// scheme and, with barrier effects, the barrier strengths. Lines 7 and 8 are
// assembled in MESSAGE. Reads PROBLEM, MAX_SPACE_LAG, MAX_TEMP_LAG, MASK,
// WT_CHOICE, BARRIER, COLUMNS, BAR_STRENGTH.
// Reads CELL_GEOMETRY too: raster data with a georeferencing get the line
// "Cell size            = 30 x 30 metre" (width x height and the units).
void write_run_summary(Program& p, TextChannel& channel);

// That line, where the data have a cell size; nothing otherwise.
void write_cell_size(const Program& p, TextChannel& channel);

}  // namespace varnock
