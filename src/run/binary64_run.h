// A batch run of the binary64 analysis: the run driver's steps for a lattice
// beyond the classic limits. The same channels, banner, notes and consumers
// (text report, CSV, figures) as a classic run; no scratch files, no dialogue.
#pragma once

#include "run/batch_plan.h"

namespace varnock {

class Console;
struct Program;

// Steps 3 to 18 of a run for the plan's series: the report channel, the lag
// orders reconciled for the binary64 analysis (each lowering noted), the
// banner and the run summary (which names the analysis), the tables through
// the table writer, and the figures with PLOT_DIR.
void perform_binary64_run(Program& p, Console& screen, BatchPlan& plan);

}  // namespace varnock
