// The figures after a run, when a figure directory is set.
#pragma once

namespace varnock {

struct Program;

// Draws the figures of the run just analysed into PLOT_DIR (report/figures.h)
// and says on the console where they went, or why they could not be written;
// the run goes on either way. Reads PLOT_DIR, FILENAME, FIGURES and, for the
// lattice maps, TEMP_FILE1, ROWS, COLUMNS, TIME, BARRIER, BAR_STRENGTH.
void write_run_figures(Program& p);

}  // namespace varnock
