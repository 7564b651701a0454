// The batch front end: `varnock run ...`, one analysis as one command. It
// fills the parameter set the dialogue fills, and the run is the interactive
// program's first run with those parameters (perform_run), so the results file
// and the scratch files are the same.
#pragma once

namespace varnock {

class SeriesDistribution;
struct CommandLine;

// Reads the parameter file, checks everything (plan_batch_run) and, when
// anything is refused, writes one line to standard error and exits with
// status 2 before any file is touched. Otherwise: the options taken from the
// data matrix file and every note of the run on standard error, the parameter
// file saved, the run (and its figures with --plot), exit status 0 (1 when the
// figures could not be written, or the run-time error's number). A distributed
// run gives `distribution`: a binary64 run prepares its series and forms its
// sums by it, and the results file (unless appended to) is replaced whole when
// the run ends, or left as it was when it does not.
[[noreturn]] void run_batch(const CommandLine& command,
                            const SeriesDistribution* distribution = nullptr);

}  // namespace varnock
