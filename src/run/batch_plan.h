// The checks of a batch run, made before anything is touched: every
// parameter, the data matrix file and the output files. What passes is the
// plan of the run: the parameter set as the dialogue would have left it, the
// typed lists, and the files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "base/parameters.h"
#include "data/lattice_series.h"
#include "inference/inference_program.h"
#include "run/batch_input.h"
#include "run/batch_parameters.h"
#include "run/series_distribution.h"

namespace varnock {

struct BatchPlan {
  ParameterSet parameters;           // the thirteen parameters; OUTWHERE as the defaults have it
  std::vector<long double> weights;  // scheme 4: lags 0 .. the order given
  std::vector<long double> barrier_strengths;  // barrier effects on: columns 1 .. COLUMNS
  std::string data;                            // the data file (the first, for rasters)
  BatchInput input;  // a table's or the rasters' series; a data matrix file's kind alone
  PermutationSettings permutations;            // none unless --permutations
  bool time_centring = false;                  // --centre time
  bool weight_deviations = false;              // --weight-deviations
  // Every parameter as the run takes it: given, default, or taken from the
  // data matrix file; what --save-params writes.
  GivenParameters resolved;
  // The options taken from the layout of the data matrix file, as they would
  // be typed ("--rows 15 --columns 5 --times 9"); empty when all were given.
  std::string taken_from_data;
  // Notes on times whose values lose digits as they are analysed (--transform
  // none): an offset that swallows their spread, or deviations whose squares
  // underflow; for the report after the analysis.
  std::vector<std::string> precision_notes;
  // Warnings for standard error: sizes given that contradict the layout the
  // data matrix file shows.
  std::vector<std::string> warnings;
  BatchOutputs outputs;
  // A run beyond the classic limits, for the binary64 analysis: its series,
  // read once, and its threads (0: one per core this process may use).
  bool binary64 = false;
  std::shared_ptr<const LatticeSeries> series;
  int threads = 0;
  // Rasters read in windows (input.windowed): no series here, the ranks hold
  // it; its missing cells as they counted them.
  std::size_t missing_cells = 0;
  // The outputs as planned (base/output_file.h), checked against the scratch
  // files, the inputs and each other: the results ("-" when they go to
  // standard output), and the CSV and the saved parameters when named.
  OutputTarget results_target, csv_target, save_params_target;
};

// The memory a binary64 run holds at its peak, in bytes (the figure its
// refusal names, before the data file's text): the input in its own type
// (`value_bytes` 8 for binary64, 4 for binary32), a binary64 copy for the
// transformation and one for the differencing, and the blocks in flight;
// with permutations, the larger of that and what the tests hold.
double binary64_run_bytes(const ParameterSet& p, int value_bytes, std::size_t missing_cells,
                          int permutations, int threads);

// Throws BatchInputError for the first input refused. `defaults` are the
// edition's (INITIALIZE); the rows, columns and times have none: they are
// given or shown by the data matrix file.
//
// Limits: rows, columns, times 1..20; spatial and temporal lag orders 0..32767
// (orders above what the lattice, the times or the edition allow are lowered
// by the run's reconciliation, with its note, as in the dialogue); reals of at
// most the REAL's magnitude; a title of at most 80 characters on one line;
// typed weights: as many as the dialogue asks for the order given (order + 1,
// 2 for order 0 with spatial differencing), of which a lowered order uses the
// first; barrier strengths: one per lattice column. Refused as the dialogue
// refuses: temporal differencing with one time, spatial differencing where a
// cell has no lag-1 neighbour; and a Besag pattern on a lattice smaller than 3,
// which the dialogue's run stops on.
// Outputs: each checked against the scratch files, the data matrix file, the
// parameter file read and the other outputs (the figure files of the run in
// the --plot directory included), and planned where it can be written;
// refused with status 2 for a clash and 73 (EXIT_CANNOT_WRITE) where the
// system would refuse to write it.
// Permutations 1 to 99999, a seed 0 to 2^53 - 1 and `threads` (the command
// line's --threads) 1 to 1024, the seed and the threads only with permutations.
// `distribution`: a distributed run's, whose ranks may read rasters in
// windows (SeriesDistribution::reads_raster_windows); then every value's
// check against the transformation is theirs, agreed, and refused as here.
BatchPlan plan_batch_run(const GivenParameters& given, const BatchOutputs& outputs,
                         const ParameterSet& defaults, const GivenValue& threads = {},
                         const SeriesDistribution* distribution = nullptr);

}  // namespace varnock
