// The description of a run that its outputs carry: the run's id and its
// parameters as the run takes them, for the tidy CSV's parameter rows and the
// figures' captions.
#pragma once

#include <string>

#include "base/table_writer.h"

namespace varnock {

struct Program;

// The id of this program start when none is given: the start's time (UTC, to
// the second) and the process id, "20261225T011530Z-4711". Two starts on one
// machine never share it.
std::string default_start_id();

// Whether `id` can name a program start: 1 to 64 letters, digits and the
// characters . _ - + : (so that it stands in a CSV field and a file name
// without quoting). Returns why not, or "".
std::string start_id_refusal(const std::string& id);

// The run `number` of the program start `start_id`: id "<start_id>-<number>",
// and the parameters data, title, rows, columns, times, pattern, spatial_lag,
// temporal_lag, weights, transform, asymptote, barriers, temporal_diff,
// spatial_diff, null_model, permutations, seed, centring, arithmetic, version, in
// that order. Called when the weights and barrier strengths are set (after
// SELECT_WEIGHT). Reads IN_FILE, PROBLEM, ROWS, COLUMNS, MAX_TIME, CHPROX,
// MAX_SPACE_LAG, MAX_TEMP_LAG, WT_CHOICE, WEIGHT, TRANSFORM_CODE, ASYMPTOTE,
// BARRIER, BAR_STRENGTH, TEMP_DIFF, SPACE_DIFF, PERMUTATIONS, SEED.
inline constexpr int RUN_PARAMETER_COUNT = 20;
RunDescription describe_run(const Program& p, const std::string& start_id, int number);

// The same of a run of the binary64 analysis, whose weights and barrier
// strengths are those of its design (any number of lags and columns), with
// arithmetic "binary64".
struct LatticeDesign;
RunDescription describe_binary64_run(const Program& p, const std::string& start_id, int number,
                                     const LatticeDesign& design);

}  // namespace varnock
