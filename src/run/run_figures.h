// The figures after a run, when a figure directory is set.
#pragma once

#include <string>

namespace varnock {

struct Program;

// Draws the figures of the run just analysed into PLOT_DIR (report/figures.h)
// and says on the console where they went. When they cannot be written, says
// why on the console and through message_copy (a batch run's standard error)
// and sets FIGURES_FAILED; the run goes on either way. Reads PLOT_DIR, FIGURES
// and, for the lattice maps, TEMP_FILE1, ROWS, COLUMNS, TIME, BARRIER,
// BAR_STRENGTH.
void write_run_figures(Program& p);

// Why the figures cannot go to `directory`: it names a scratch file (Temp1,
// Temp2 of `scratch_directory`; none when that is empty), or a file is in the
// way (the path itself or the nearest of its parents that exists); "" when it
// is a directory or can be made, and for an empty name.
std::string unusable_figure_directory(const std::string& directory,
                                      const std::string& scratch_directory);

}  // namespace varnock
