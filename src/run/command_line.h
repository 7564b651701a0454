// The command line of both editions:
//
//   varnock                      the interactive program
//   varnock --csv FILE           the same, every run's tables also as tidy CSV
//   varnock --plot DIR           the same, every run's figures drawn in DIR
//   varnock --csv FILE --permutations N [--seed S] [--threads T]
//                                the same, with permutation p-values in the CSV
//   varnock run [OPTIONS] DATA   one analysis, no dialogue (the batch front end)
//   varnock plot CSV --out DIR   the figures of every run of a tidy CSV
//   varnock --help | -h | --version, varnock run --help, varnock plot --help
#pragma once

#include <string>

#include "base/parameters.h"
#include "inference/inference_program.h"
#include "report/figure_model.h"
#include "run/batch_parameters.h"

namespace varnock {

struct CommandLine {
  enum Mode {
    INTERACTIVE,  // the dialogue, with `csv` when given
    BATCH,        // `given` and `outputs` hold the run's options
    PLOT,         // draw the figures of the runs in `plot_csv` into `plot_out`
    FINISHED,     // help, version or a refused command line: exit with `status`
  } mode = INTERACTIVE;
  int status = 0;
  std::string csv;
  std::string plot;  // the interactive program's figure directory
  std::string plot_csv, plot_out;
  std::string run_id;  // the program start's id (--run-id, checked); empty: the default
  FigureSettings figures;  // --format, --map-scale (checked)
  PermutationSettings permutations;  // INTERACTIVE: checked
  GivenValue threads;                // BATCH: --threads as given
  GivenParameters given;
  BatchOutputs outputs;
};

// Without arguments: INTERACTIVE at once, nothing parsed or written. Help and
// the version go to standard output (status 0), a refusal to standard error as
// one line (status 2). `defaults` (INITIALIZE) are shown in the help.
CommandLine parse_command_line(int argc, char** argv, const ParameterSet& defaults);

}  // namespace varnock
