// The figures after a run, when a figure directory is set.
#pragma once

#include <string>

#include "report/figure_model.h"
#include "run/batch_parameters.h"

namespace varnock {

struct Program;

// Draws the figures of the run just analysed into PLOT_DIR (report/figures.h)
// and says on the console where they went. When they cannot be written, says
// why on the console and through message_copy (a batch run's standard error)
// and sets FIGURES_FAILED to the exit status it calls for; the run goes on
// either way. The figure files are first checked against the data matrix
// file, the results file, the CSV file and the scratch files (a clash writes
// none of them). Reads PLOT_DIR, IN_FILE, NAMOUT, CSV_TABLE, FIGURES
// and, for the lattice maps, SERIES, COLUMNS, TIME, BARRIER,
// BAR_STRENGTH. Without `lattice_maps` the collector's lattice maps are
// drawn as they are (a binary64 run adds them from its analysed series, which
// is not the program's SERIES).
void write_run_figures(Program& p, bool lattice_maps = true);

// Whether `name` is, or would be, a figure file of some run in `directory`
// (run<N>_<figure>.<png|svg|pdf> there, by any spelling).
// The figure settings of --format (a comma list of png, svg, pdf; letter
// case ignored; default png,pdf) and --map-scale (common or per-time, the
// default). Throws BatchInputError naming the option.
FigureSettings figure_settings(const GivenValue& format, const GivenValue& map_scale);

bool is_a_figure_file(const std::string& directory, const std::string& name);

// Why the figures cannot go to `directory`: it names a scratch file (Temp1,
// Temp2 of `scratch_directory`; none when that is empty), or a file is in the
// way (the path itself or the nearest of its parents that exists); "" when it
// is a directory or can be made, and for an empty name.
std::string unusable_figure_directory(const std::string& directory,
                                      const std::string& scratch_directory);

}  // namespace varnock
